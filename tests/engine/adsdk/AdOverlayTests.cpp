// The shown ad: a full-screen overlay over all UI that counts down, then offers its close control,
// takes every input while it is up, and hands the player to the advertiser when the card is tapped.

#include "engine/adsdk/AdsModule.h"
#include "engine/input/InputModule.h"
#include "engine/platform/WebLinks.h"
#include "engine/ui/UiModule.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

Vec2 centre(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Lists the ad's parts in drawing order. A part may issue several commands in a row, so neighbours
// with the same source count once; a part drawn again after another one would be listed twice.
std::vector<std::string> adParts(World& w) {
    std::vector<std::string> out;
    for (const DrawCommand& c : uiOf(w).drawList().commands)
        if (c.source.starts_with("Ad.") && (out.empty() || out.back() != c.source)) out.push_back(c.source);
    return out;
}

// Gives the first text command of that source, or null if the part is not drawn. The result points
// into the draw list, so read it before the next step.
const DrawCommand* adText(World& w, const std::string& source) {
    for (const DrawCommand& c : uiOf(w).drawList().commands)
        if (c.source == source && c.kind == DrawCommand::Kind::Text) return &c;
    return nullptr;
}

// A world showing a loaded ad, with everything its handlers heard.
struct Shown {
    TestWorld w;
    std::shared_ptr<Interstitial> ad;
    std::vector<std::string> heard;

    // The order matters: settings go in before the load that uses them, handlers before any event
    // can come, and one step lets the load finish because show() needs a loaded ad. The last step
    // draws the overlay, so tests start with it on screen. The handlers capture this, so a Shown
    // must stay where it was built.
    explicit Shown(const std::string& countdown = "countdown=2") {
        // The image is larger than the 1280 x 720 screen, so the game's UI lies under every part
        // of the ad.
        w.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Under", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [2000, 2000]}},
                                              {"type": "Image"}]}]}]})");
        AdsModule& ads = adsOf(w.world());
        ads.setCommandLineSettings({"loadTime=0", countdown});
        ad = ads.createInterstitial(AdsModule::kTestInterstitialUnit);
        ad->onOpening([this] { heard.push_back("opening"); });
        ad->onClosed([this] { heard.push_back("closed"); });
        ad->onLeavingApplication([this] { heard.push_back("leaving"); });
        ad->load(ads.buildRequest());
        w.step();
        ad->show();
        w.step();
    }
    Input& input() { return inputOf(w.world()); }
    // The layout is dereferenced unchecked, so call this only while an ad is up.
    AdsModule::Layout layout() { return *adsOf(w.world()).layout(); }
    // A finger that touches the GUI point and lifts one frame later.
    void tap(Vec2 at, int finger = 3) {
        // Callers give GUI points, as the layout does, and toTopLeft converts them to the
        // coordinates that touch input takes.
        input().beginTouch(finger, input().toTopLeft(at));
        w.step();
        input().endTouch(finger, input().toTopLeft(at));
        w.step();
    }
};

TEST(AdOverlay, CoversEverythingCountsDownAndThenCloses) {
    Shown s;
    EXPECT_EQ(s.heard, std::vector<std::string>{"opening"});
    const std::vector<DrawCommand>& commands = uiOf(s.w.world()).drawList().commands;
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front().source, "Image:Under") << "the scene's UI is drawn first";
    EXPECT_EQ(adParts(s.w.world()),
              (std::vector<std::string>{"Ad.Backdrop", "Ad.Label", "Ad.TestBadge", "Ad.Card", "Ad.Headline",
                                        "Ad.Tagline", "Ad.Button", "Ad.Countdown"}));
    const auto backdrop = std::find_if(commands.begin(), commands.end(),
                                       [](const DrawCommand& c) { return c.source == "Ad.Backdrop"; });
    EXPECT_EQ(backdrop->rect, (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(backdrop->color.a, 1) << "nothing of the game shows through";
    EXPECT_EQ(adText(s.w.world(), "Ad.Label")->text, "Advertisement");
    EXPECT_EQ(adText(s.w.world(), "Ad.Countdown")->text, "Close in 2");

    // Where the close control will be, a tap does nothing yet.
    const Vec2 closeAt{1280 - 52, 52};
    // While the countdown runs the layout has no close rectangle, so the tap below has nothing to
    // hit even though it lands where the control will appear.
    EXPECT_FALSE(s.layout().close);
    s.tap(closeAt);
    s.w.stepSeconds(1.0f);
    // The tap's two frames and this second leave a little under one of the two seconds, which
    // still shows as 1.
    EXPECT_EQ(adText(s.w.world(), "Ad.Countdown")->text, "Close in 1");
    EXPECT_TRUE(adsOf(s.w.world()).showing());

    s.w.stepSeconds(1.0f);
    ASSERT_TRUE(s.layout().close);
    EXPECT_TRUE(s.layout().close->contains(closeAt));
    EXPECT_EQ(adText(s.w.world(), "Ad.Close")->text, "\u00d7");
    // The countdown text and the close control take turns: once one is drawn, the other is gone.
    EXPECT_EQ(adText(s.w.world(), "Ad.Countdown"), nullptr);
    s.tap(closeAt);
    EXPECT_EQ(s.heard, (std::vector<std::string>{"opening", "closed"}));
    EXPECT_FALSE(adsOf(s.w.world()).showing());
    EXPECT_EQ(s.ad->state(), Interstitial::State::Closed);
    EXPECT_TRUE(adParts(s.w.world()).empty());
}

TEST(AdOverlay, AClosePressedElsewhereOrDraggedOffDoesNotClose) {
    Shown s("countdown=0");
    // With no countdown the close control exists from the first frame, so its rectangle can be
    // read right away.
    const Vec2 close = centre(*s.layout().close);
    // Closing needs both the press and the release on the control. Each of the two touches gets
    // one half right, and the ad has to survive both.
    s.input().beginTouch(0, s.input().toTopLeft({10, 700}));  // pressed outside the control
    s.w.step();
    s.input().endTouch(0, s.input().toTopLeft(close));
    s.w.step();
    s.input().beginTouch(0, s.input().toTopLeft(close));  // pressed on it, let go elsewhere
    s.w.step();
    s.input().endTouch(0, s.input().toTopLeft({10, 700}));
    s.w.step();
    EXPECT_TRUE(adsOf(s.w.world()).showing());
    // The mouse, when it is not a finger, closes it like a tap.
    s.input().setMousePosition(s.input().toTopLeft(close));
    s.input().setMouseButton(0, true);
    s.w.step();
    // The press alone leaves the ad up; as with a finger, it is the release over the control that
    // closes it.
    s.input().setMouseButton(0, false);
    s.w.step();
    EXPECT_FALSE(adsOf(s.w.world()).showing());
}

TEST(AdOverlay, TakesAllInputWhileUp) {
    TestWorld w;
    AdsModule& ads = adsOf(w.world());
    ads.setCommandLineSettings({"loadTime=0", "countdown=0"});
    auto ad = ads.createInterstitial(AdsModule::kTestInterstitialUnit);
    ad->load(ads.buildRequest());
    Input& in = inputOf(w.world());
    in.beginTouch(0, {190, 190});  // the player holds the joystick and a key
    in.setKey(KeyCode::W, true);
    // This step finishes the load and also lets the game see the finger and the key before the ad
    // goes up. Without it there would be no touch to cancel.
    w.step();
    ASSERT_EQ(in.touchCount(), 1);
    ad->show();
    // The finger moves in the same frame in which the ad appears, yet the game must get a cancel
    // and not a move.
    in.moveTouch(0, {230, 200});
    w.step();
    // The game sees its finger taken away, once, and nothing held.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_FALSE(in.getKey(KeyCode::W));
    EXPECT_EQ(in.getAxisRaw("Vertical"), 0);
    // New input of each kind arrives while the ad is up: a second finger, a key and mouse
    // movement. The checks below expect none of it to reach the game, and the cancelled first
    // finger to be gone too.
    in.beginTouch(1, {640, 360});
    in.setKey(KeyCode::Space, true);
    in.addMouseDelta({30, 0});
    w.step();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.getKeyDown(KeyCode::Space));
    EXPECT_FALSE(in.anyKey());
    EXPECT_EQ(in.getAxis("Mouse X"), 0);
    EXPECT_TRUE(ads.showing()) << "the finger still down on the card is no tap yet";

    const Vec2 close = centre(*ads.layout()->close);
    // Both old fingers lift in the frame in which a third one presses the close control, and that
    // finger's own lift then closes the ad. Space is released as well but W is not, which the last
    // check relies on.
    in.endTouch(1, {640, 360});
    in.endTouch(0, {230, 200});
    in.setKey(KeyCode::Space, false);
    in.beginTouch(2, in.toTopLeft(close));
    w.step();
    in.endTouch(2, in.toTopLeft(close));
    w.step();
    EXPECT_FALSE(ads.showing());
    EXPECT_EQ(in.touchCount(), 0) << "the closing tap is the overlay's, not the game's";
    // Finger 0 was lifted while the ad was up, so this is a new touch and has to start with Began.
    in.beginTouch(0, {190, 190});
    w.step();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began) << "once closed, the game has its input back";
    EXPECT_TRUE(in.getKey(KeyCode::W)) << "a key still held reads held again";
}

TEST(AdOverlay, TappingTheCardTakesThePlayerToTheAdvertiser) {
    Shown s;
    // The button and the rest of the card both lead to the advertiser, so two taps give two
    // leaving events and two opened addresses.
    s.tap(centre(s.layout().button));
    s.tap(centre(s.layout().card));
    EXPECT_EQ(s.heard, (std::vector<std::string>{"opening", "leaving", "leaving"}));
    EXPECT_EQ(webLinksOf(s.w.world()).accepted(),
              (std::vector<std::string>{"https://example.org/", "https://example.org/"}));
    EXPECT_TRUE(adsOf(s.w.world()).showing()) << "back in the game, the ad is still there to close";
}

TEST(AdOverlay, FitsTheScreenItIsShownOn) {
    WorldOptions o = TestWorld::defaultOptions();
    o.screenWidth = 720;
    o.screenHeight = 1280;  // a phone held upright
    TestWorld w(o);
    AdsModule& ads = adsOf(w.world());
    ads.setCommandLineSettings({"loadTime=0", "countdown=0"});
    // Any unit other than the test constant will do here; it is what keeps the test badge from
    // being drawn.
    auto ad = ads.createInterstitial("some-live-unit");
    ad->load(ads.buildRequest());
    w.step();
    ad->show();
    w.step();
    const AdsModule::Layout l = *ads.layout();
    const Rect screen{0, 0, 720, 1280};
    // The countdown is zero, so the close rectangle is present and can be dereferenced.
    for (const Rect& r : {l.card, l.button, *l.close}) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, screen.width);
        EXPECT_LE(r.y + r.height, screen.height);
    }
    // If the control's centre lay on the card, a tap meant to close could also count as a tap on
    // the ad.
    EXPECT_FALSE(l.card.contains(centre(*l.close)));
    const std::vector<std::string> parts = adParts(w.world());
    EXPECT_EQ(std::count(parts.begin(), parts.end(), "Ad.TestBadge"), 0)
        << "a live unit's ads are not marked";
}

}  // namespace
}  // namespace wf
