// Interstitial ads played through the program: the training ground's ad manager requests an ad,
// the player walks into its volume once it has loaded and the ad takes the screen and every
// touch, the player closes it, the next ad is requested at once, and the end scene, which shows
// an ad at its start, shows that one.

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

// From the training ground: south into the ad kiosk behind the spawn, a tap on the close corner while the
// countdown runs, the close once it is offered, Exit to the menu and Continue to the stored level, the end.
int play(ProgramRun& run) {
    const Vec2 stick = uiCentre(1, "Joystick");
    const Vec2 closeCorner{1280 - 52, 52};  // also where the level's Exit button is
    Touches t;
    t.down(0.5, 0, stick)
        .move(0.52, 0, stick + Vec2{100, 0})   // two seconds of turning: face south
        .move(2.52, 0, stick + Vec2{0, -100})  // walk to the kiosk behind the spawn
        .up(4.4, 0)
        .tap(4.6, 1, closeCorner)  // the countdown is still running
        .tap(6.6, 1, closeCorner)
        .tap(7.5, 1, uiCentre(1, "Exit Button"))
        .tap(8.5, 1, uiCentre(0, "Continue"));
    return run.play(t, 10.0, {},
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
    EXPECT_GT(shown, 2.6) << "walked into the kiosk, after the ad had loaded";
    EXPECT_LT(shown, 4.4);
    EXPECT_GT(closed, 6.6) << "the tap during the countdown closed nothing";
    EXPECT_LT(closed, 6.8);
    EXPECT_GT(run.sceneLoadTimes()[1], 7.5) << "nor did it reach the Exit button under the ad";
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

}  // namespace
}  // namespace wf::scenario
