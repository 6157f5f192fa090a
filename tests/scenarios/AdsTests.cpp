// Interstitial ads played through the program: the training ground's ad manager requests an ad,
// the player walks into its volume once it has loaded and the ad takes the screen and every
// touch, the player closes it, the next ad is requested at once, and the end scene, which shows
// an ad at its start, shows that one. And the link buttons of the signpost and of the menu.

#include "tests/scenarios/ProgramRun.h"

#include <gtest/gtest.h>

namespace wf::scenario {
namespace {

std::vector<std::string> adEvents(const ProgramRun& run) {
    std::vector<std::string> out;
    for (const Json& e : run.events("ad")) out.push_back(e["what"].get<std::string>());
    return out;
}

double adTime(const ProgramRun& run, const std::string& what, int nth = 0) {
    for (const Json& e : run.events("ad"))
        if (e["what"] == what && nth-- == 0) return e["time"].get<double>();
    return -1;
}

std::vector<std::string> managerLines(const ProgramRun& run) {
    std::vector<std::string> out;
    for (const Json& e : run.events("log"))
        if (e["text"].get<std::string>().find("event received") != std::string::npos)
            out.push_back(e["text"].get<std::string>());
    return out;
}

// From the training ground: ahead to the ad kiosk on the plaza, a tap on the close corner while
// the countdown runs, the close once it is offered, Exit to the menu and Continue to the stored
// level, the end.
int play(ProgramRun& run) {
    const Vec2 stick = uiCentre(1, "Joystick");
    const Vec2 closeCorner{1280 - 52, 52};  // also where the level's Exit button is
    Touches t;
    t.down(0.5, 0, stick)
        .move(0.52, 0, stick + Vec2{-100, 0})  // turn a little left, to the kiosk
        .move(0.72, 0, stick + Vec2{0, -100})  // and walk to it
        .up(3.4, 0)
        .tap(3.6, 1, closeCorner)  // the countdown is still running
        .tap(5.6, 1, closeCorner)
        .tap(6.5, 1, uiCentre(1, "Exit Button"))
        .tap(7.5, 1, uiCentre(0, "Continue"));
    return run.play(t, 9.0, {},
                    {"--scene", "1", "--store", "CurrentLevel=9", "--ad-network", "loadTime=0.5",
                     "--ad-network", "countdown=2"});
}

TEST(Ads, TheKioskShowsTheAdTheCloseRequestsTheNextAndTheEndSceneShowsIt) {
    ProgramRun run("ads");
    ASSERT_EQ(play(run), 0) << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});
    ASSERT_EQ(run.sceneLoads(), (std::vector<int>{1, 0, 9}));
    EXPECT_EQ(adEvents(run),
              (std::vector<std::string>{"load", "loaded", "show", "closed", "load", "loaded", "show"}));
    EXPECT_EQ(managerLines(run),
              (std::vector<std::string>{"HandleAdLoaded event received", "HandleAdOpened event received",
                                        "HandleAdClosed event received", "HandleAdLoaded event received",
                                        "HandleAdOpened event received"}));

    const double shown = adTime(run, "show"), closed = adTime(run, "closed");
    EXPECT_GT(shown, 1.6) << "walked into the kiosk, after the ad had loaded";
    EXPECT_LT(shown, 3.4);
    EXPECT_GT(closed, 5.6) << "the tap during the countdown closed nothing";
    EXPECT_LT(closed, 5.8);
    EXPECT_GT(run.sceneLoadTimes()[1], 6.5) << "nor did it reach the Exit button under the ad";
    EXPECT_EQ(adTime(run, "load", 1), closed) << "the close requests the next ad at once";

    const double atTheEnd = run.sceneLoadTimes()[2];
    EXPECT_GT(adTime(run, "show", 1), atTheEnd);
    EXPECT_LT(adTime(run, "show", 1), atTheEnd + 0.05) << "shown as the end scene starts";
}

TEST(Ads, TheSameInputsGiveTheSameTraceWhateverTheLoadingThreadDid) {
    ProgramRun first("ads-a"), second("ads-b");
    ASSERT_EQ(play(first), 0) << first.errors();
    ASSERT_EQ(play(second), 0) << second.errors();
    EXPECT_EQ(first.trace(), second.trace());
}

TEST(Links, TheSignpostsAndTheMenusLinksOpenNothingHeadlessAndTraceTheirAddress) {
    const Vec2 stick = uiCentre(1, "Joystick");
    const Vec2 linkButton{640, 642};   // bottom centre while shown
    const Vec2 projectPage{1125, 60};  // the menu's top right corner
    Touches t;
    t.down(0.5, 0, stick)
        .move(0.52, 0, stick + Vec2{-100, 0})  // turn left, to the signpost
        .move(1.14, 0, stick + Vec2{0, -100})
        .up(3.0, 0)
        .tap(3.5, 1, linkButton)
        .tap(4.0, 1, uiCentre(1, "Exit Button"))
        .tap(5.0, 1, projectPage);
    ProgramRun run("links");
    ASSERT_EQ(run.play(t, 6.0, {"Link Canvas/Link Button/GameObject/active"}, {"--scene", "1"}), 0)
        << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});
    const auto shown = run.changes("Link Canvas/Link Button/GameObject/active", 0, 3.5);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].second, true) << "shown while the player stands at the signpost";
    std::vector<std::string> urls;
    for (const Json& e : run.events("url")) urls.push_back(e["url"].get<std::string>());
    EXPECT_EQ(urls,
              (std::vector<std::string>{"https://example.org/wayfarer", "https://example.org/wayfarer"}));
    EXPECT_EQ(run.sceneLoads(), (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace wf::scenario
