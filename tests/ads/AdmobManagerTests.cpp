// The ad manager: one manager for the whole game, one request at start and one after each close,
// an ad shown only once it has loaded, at the trigger volume and at scenes that ask for it.

#include "ads/AdmobManager.h"
#include "engine/input/InputModule.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// A scene with a manager whose trigger volume is at z = 5, a player at the origin and a crate;
// `fields` are the manager's designer fields, `more` further objects.
std::string scene(const std::string& manager, const std::string& fields, const std::string& more = "") {
    // The arguments are spliced in as they are: `fields` has to be a complete JSON object, and a
    // non-empty `more` has to begin with a comma because it continues the object list. The volume
    // is 2 deep around z = 5, so it spans 4 to 6 and neither the player nor the crate touches it
    // at first.
    return R"({"objects": [
        {"name": ")" +
           manager + R"(", "position": [0, 0, 5], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
            {"type": "AdmobManager", "fields": )" +
           fields + R"(}]},
        {"name": "Player", "tag": "Player", "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.4}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
        {"name": "Crate", "position": [0, 0, -5], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.4}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]})" +
           more + "]}";
}

struct Game {
    TestWorld w;
    explicit Game(const std::vector<std::string>& network = {"loadTime=0.1", "countdown=0"}) {
        adsOf(w.world()).setCommandLineSettings(network);
    }
    AdsModule& ads() { return adsOf(w.world()); }
    // Null when no manager is registered, so tests assert on it before going further.
    AdmobManager* instance() { return AdmobManager::instance(w.world()).get(); }
    // Moves `object` into the manager's volume (or out of it) and lets physics see it.
    void place(const std::string& object, bool inside) {
        // z = 5 is the middle of the volume and z = -5 is well outside it.
        w.object(object).transform().setPosition({0, 0, inside ? 5.0f : -5.0f});
        w.step(2);
    }
    // Needs an ad on screen, since the layout and its close button are dereferenced unchecked. The
    // tap goes to the button's centre: a button at (10, 20) measuring 30 by 40 is hit at (25, 40),
    // then converted to the coordinates touches use. Press and release get a step each, so the
    // input sees both phases.
    void closeAd() {
        Input& in = inputOf(w.world());
        const Rect c = *ads().layout()->close;
        const Vec2 at = in.toTopLeft({c.x + c.width / 2, c.y + c.height / 2});
        in.beginTouch(5, at);
        w.step();
        in.endTouch(5, at);
        w.step();
    }
};

// Runs both values in fresh worlds: PublishingApp switches the unit and the explicit
// initialisation together, while the single request at start is made either way.
TEST(AdmobManager, PublishingAppChoosesTheUnitAndTheExplicitInitialisation) {
    for (const bool publishing : {false, true}) {
        SCOPED_TRACE(publishing);
        Game g;
        g.w.load(scene("Ads",
                       std::string(R"({"TestId": "test-unit", "PublishId": "live-unit", "PublishingApp": )") +
                           (publishing ? "true" : "false") + "}"));
        g.w.step();
        EXPECT_EQ(g.ads().initialized(), publishing);
        ASSERT_NE(g.instance(), nullptr);
        ASSERT_NE(g.instance()->currentInterstitial(), nullptr);
        EXPECT_EQ(g.instance()->currentInterstitial()->unitId(), publishing ? "live-unit" : "test-unit");
        EXPECT_EQ(g.ads().loadsStarted(), 1);
    }
}

// The empty field object leaves the manager with its built-in values.
TEST(AdmobManager, UnitsDefaultToTheNetworksTestUnit) {
    Game g;
    g.w.load(scene("Ads", "{}"));
    g.w.step();
    EXPECT_EQ(g.instance()->TestId, AdsModule::kTestInterstitialUnit);
    EXPECT_EQ(g.instance()->PublishId, AdsModule::kTestInterstitialUnit);
    EXPECT_FALSE(g.instance()->PublishingApp);
}

TEST(AdmobManager, TheFirstManagerLivesOnAndOneInALaterSceneRemovesItself) {
    Game g;
    g.w.load(scene("First", R"({"TestId": "first"})"));
    g.w.step(3);
    AdmobManager* first = g.instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name(), "First");

    // Loads over the running world, so what is left of the first scene afterwards is what survived
    // the change.
    g.w->loadSceneJson(scene("Second", R"({"TestId": "second"})"), "<second scene>", 2);
    g.w.step(3);
    EXPECT_EQ(g.instance(), first) << "the second manager's start must not take over";
    EXPECT_FALSE(g.w->find("Second")) << "the second manager removed its object";
    EXPECT_TRUE(g.w->find("First")) << "the first survived the scene change";
    EXPECT_EQ(g.ads().loadsStarted(), 1) << "only the first requested an ad";
    EXPECT_EQ(first->currentInterstitial()->unitId(), "first");
}

// An entry that comes too early is not remembered: the player is still inside when the load
// finishes, and no ad appears. Only a new entry shows it, which is why the player is moved out and
// in again.
TEST(AdmobManager, TheVolumeShowsAnAdOnlyToThePlayerAndOnlyOnceLoaded) {
    Game g;
    g.w.load(scene("Ads", "{}"));
    g.place("Player", true);  // before the ad has loaded: nothing, and nothing waits to be shown
    EXPECT_FALSE(g.ads().showing());
    g.w.stepSeconds(0.2f);
    EXPECT_TRUE(g.w.logged("HandleAdLoaded event received"));
    EXPECT_FALSE(g.ads().showing());

    // The ad is loaded by now, so the crate's tag is the only thing that can keep it hidden.
    g.place("Crate", true);
    EXPECT_FALSE(g.ads().showing()) << "only the player shows the ad";
    g.place("Player", false);
    g.place("Player", true);
    EXPECT_TRUE(g.ads().showing());
    g.w.step();
    EXPECT_EQ(g.w.logCount("HandleAdOpened event received"), 1);
}

TEST(AdmobManager, ClosingRequestsTheNextAdFirstAndNothingShowsUntilItLoads) {
    Game g;
    std::vector<std::string> said;  // the manager's log lines and the network's loads, in order
    // Both sinks are attached before the scene loads, otherwise the first request would be absent
    // from the list.
    g.w->setTraceSink([&](const Json& e) {
        if (e["event"] == "ad" && e["what"] == "load") said.push_back("load");
    });
    // Takes every log line, so the exact comparison below also fails on an unexpected message.
    g.w->log().addSink([&](const LogLine& l) { said.push_back(l.text); });
    g.w.load(scene("Ads", "{}"));
    g.w.stepSeconds(0.2f);
    g.place("Player", true);
    ASSERT_TRUE(g.ads().showing());
    g.closeAd();
    EXPECT_FALSE(g.ads().showing());
    EXPECT_EQ(g.ads().loadsStarted(), 2);
    // The second "load" stands before the closed message: the handler requests the next ad first
    // and logs afterwards.
    EXPECT_EQ(said, (std::vector<std::string>{"load", "HandleAdLoaded event received",
                                              "HandleAdOpened event received", "load",
                                              "HandleAdClosed event received"}));

    g.place("Player", false);
    g.place("Player", true);
    EXPECT_FALSE(g.ads().showing()) << "the next ad has not loaded yet";
    // The load finishes with the player still inside, so another exit and entry are needed before
    // the ad can show.
    g.w.stepSeconds(0.2f);
    g.place("Player", false);
    g.place("Player", true);
    EXPECT_TRUE(g.ads().showing());
    EXPECT_EQ(g.ads().loadsStarted(), 2) << "nothing but a close requests";
}

// Touches the card 20 units in from its corner, with press and release in separate steps as in
// closeAd.
TEST(AdmobManager, TappingTheAdLogsLeavingTheApplication) {
    Game g;
    g.w.load(scene("Ads", "{}"));
    g.w.stepSeconds(0.2f);
    g.place("Player", true);
    Input& in = inputOf(g.w.world());
    const Rect card = g.ads().layout()->card;
    const Vec2 at = in.toTopLeft({card.x + 20, card.y + 20});
    in.beginTouch(0, at);
    g.w.step();
    in.endTouch(0, at);
    g.w.step();
    EXPECT_EQ(g.w.logCount("HandleAdLeavingApplication event received"), 1);
}

// The text after "fail=" is expected back in the log line, which shows that the network's message
// is passed on.
TEST(AdmobManager, AFailedLoadIsLoggedWithTheMessageAndNeverRetried) {
    Game g({"loadTime=0.1", "fail=Network unreachable"});
    g.w.load(scene("Ads", "{}"));
    g.w.stepSeconds(0.2f);
    EXPECT_EQ(g.w.logCount("HandleFailedToReceiveAd event received with message: Network unreachable"), 1);
    g.place("Player", true);
    EXPECT_FALSE(g.ads().showing());
    // Two seconds are twenty load times, long enough for a retry to show up in the count.
    g.w.stepSeconds(2);
    EXPECT_EQ(g.ads().loadsStarted(), 1);
    // Counts by the shorter text, so a second failure with a different message would be noticed
    // too.
    EXPECT_EQ(g.w.logCount("HandleFailedToReceiveAd"), 1);
}

TEST(ShowAdsAtStart, ShowsTheLoadedAdOfTheManagerAndNothingBeforeItHasLoaded) {
    const std::string atStart = R"(, {"name": "Show At Start", "components": [{"type": "ShowAdsAtStart"}]})";
    Game g;
    g.w.load(scene("Ads", "{}", atStart));  // the manager's own first scene: its first request is just made
    // Well past the load time, yet nothing shows: the component asked once at its start and its
    // request was not kept.
    g.w.stepSeconds(0.5f);
    EXPECT_FALSE(g.ads().showing());
    // This scene has no manager of its own; the ad comes from the one that survived the first
    // scene, loaded in the meantime.
    g.w->loadSceneJson(
        R"({"objects": [{"name": "Later"}, {"name": "Show", "components": [{"type": "ShowAdsAtStart"}]}]})",
        "<later scene>", 3);
    g.w.step();
    EXPECT_TRUE(g.ads().showing());

    TestWorld alone;  // no manager at all: nothing, and no error
    alone.load(R"({"objects": [{"name": "Show", "components": [{"type": "ShowAdsAtStart"}]}]})");
    alone.step(3);
    EXPECT_FALSE(adsOf(alone.world()).showing());
    // Stricter than looking for errors, as a warning would fail here as well.
    for (const LogLine& l : alone.log().lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

}  // namespace
}  // namespace wf
