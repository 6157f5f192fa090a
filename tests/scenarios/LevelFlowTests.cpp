// The level flow end to end: from the main menu through the training ground's exit and the
// Ferry Village intro to the next level, and the Tide Race running out of time and restarting.

#include "tests/scenarios/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace wf::scenario {
namespace {

constexpr double kFrame = 1 / kFrameRate;

// When each touch happens, seconds from the start.
constexpr double kNewGame = 0.5, kTurnWest = 1.0, kWalk = 2.0, kLetGo = 4.2, kRunFor = 52.0;
constexpr double kIntroTimeout = 45;  // the intro's ChangeSceneAfterTime

class MenuToNextLevel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const Vec2 stick = uiCentre(1, "Joystick");
        Touches t;
        t.tap(kNewGame, 0, uiCentre(0, "New game"));
        // In the training ground: a second of full left turns the player to face west, then
        // straight on through the village gate.
        t.down(kTurnWest, 0, stick).move(kTurnWest + 0.02, 0, stick + Vec2{-100, 0});
        t.move(kWalk, 0, stick + Vec2{0, -100}).up(kLetGo, 0);
        run_ = std::make_unique<ProgramRun>("menu-intro-next");
        code_ = run_->play(t, kRunFor, {});
    }
    static void TearDownTestSuite() { run_.reset(); }

    const ProgramRun& run() const { return *run_; }
    double loadTime(size_t i) const { return run_->sceneLoadTimes().at(i); }

    static std::unique_ptr<ProgramRun> run_;
    static int code_;
};

std::unique_ptr<ProgramRun> MenuToNextLevel::run_;
int MenuToNextLevel::code_ = -1;

TEST_F(MenuToNextLevel, GoesMenuTrainingIntroThenTheNextLevelStoringTheExitsProgress) {
    ASSERT_EQ(code_, 0) << run().errors();
    EXPECT_EQ(run().problems(), std::vector<std::string>{});
    ASSERT_EQ(run().sceneLoads(), (std::vector<int>{0, 1, 2, 3}));
    // New game stores the first level, the gate the intro; the intro's timed change stores nothing.
    EXPECT_EQ(run().storeWrites({"CurrentLevel"}),
              (std::vector<std::string>{"CurrentLevel=1", "CurrentLevel=2"}));
    const std::vector<Json> writes = run().events("store");
    ASSERT_FALSE(writes.empty());
    EXPECT_LT(writes.back()["time"].get<double>(), loadTime(2) + kFrame);
    // Walking west from the spawn reaches the gate nine units away within about two seconds.
    EXPECT_GT(loadTime(2), kWalk + 0.8);
    EXPECT_LT(loadTime(2), kWalk + 2.5);
}

TEST_F(MenuToNextLevel, TheIntroMovesOnInTheFirstFramePastItsTimeout) {
    ASSERT_EQ(run().sceneLoads().size(), 4u);
    const double stayed = loadTime(3) - loadTime(2);
    EXPECT_GT(stayed, kIntroTimeout);
    EXPECT_LT(stayed, kIntroTimeout + 2 * kFrame);
}

TEST_F(MenuToNextLevel, TheIntroPlaysItsMusicInOrderAndTheWindmillCreaksEveryTurn) {
    ASSERT_EQ(run().sceneLoads().size(), 4u);
    const std::vector<std::string> music = run().sounds("Music", loadTime(2), loadTime(3));
    ASSERT_GE(music.size(), 6u) << "tracks of about 3.4 s over 45 s";
    const std::vector<std::string> order{"audio/music-dawn.wav", "audio/music-market.wav",
                                         "audio/music-river.wav"};
    for (size_t i = 0; i < music.size(); ++i) EXPECT_EQ(music[i], order[i % 3]) << i;
    // One creak per four-second turn of the sails: eleven in 45 s.
    const std::vector<std::string> creaks = run().sounds("Intro Creak", loadTime(2), loadTime(3));
    EXPECT_EQ(creaks.size(), 11u);
    EXPECT_TRUE(
        std::all_of(creaks.begin(), creaks.end(), [](auto& c) { return c == "audio/intro-creak.wav"; }));
}

// ---- the Tide Race, left to run out ----

constexpr double kTimeLimit = 60, kReloadDelay = 3;
const char* const kClock = "Clock/Text/text";
const char* const kFailed = "Failed Window/CanvasGroup/alpha";

class TideRaceTimeOut : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run_ = std::make_unique<ProgramRun>("tide-time-out");
        code_ = run_->play(Touches{}, kTimeLimit + kReloadDelay + 1, {kClock, kFailed}, {"--scene", "5"});
    }
    static void TearDownTestSuite() { run_.reset(); }

    const ProgramRun& run() const { return *run_; }

    static std::unique_ptr<ProgramRun> run_;
    static int code_;
};

std::unique_ptr<ProgramRun> TideRaceTimeOut::run_;
int TideRaceTimeOut::code_ = -1;

TEST_F(TideRaceTimeOut, CountsDownInMinutesAndSeconds) {
    ASSERT_EQ(code_, 0) << run().errors();
    EXPECT_EQ(run().valueAt(kClock, 2 * kFrame), "01:00");
    EXPECT_EQ(run().valueAt(kClock, 1.0), "00:59");
    EXPECT_EQ(run().valueAt(kClock, 30.3), "00:30");
    EXPECT_EQ(run().valueAt(kClock, 59.0), "00:01");
    EXPECT_EQ(run().valueAt(kClock, kTimeLimit + 0.1), "00:00");
}

TEST_F(TideRaceTimeOut, TheFailedWindowFadesInTheEndSoundPlaysAndTheLevelRestarts) {
    ASSERT_EQ(code_, 0) << run().errors();
    EXPECT_EQ(run().problems(), std::vector<std::string>{});
    ASSERT_EQ(run().sceneLoads(), (std::vector<int>{5, 5}));
    const double restart = run().sceneLoadTimes()[1];
    EXPECT_NEAR(restart, kTimeLimit + kReloadDelay, 3 * kFrame);
    EXPECT_TRUE(run().storeWrites({"CurrentLevel"}).empty()) << "a restart stores no progress";

    const std::vector<std::string> ended = run().sounds("Timed Time Up");
    EXPECT_EQ(ended, std::vector<std::string>{"audio/timed-time-up.wav"});
    EXPECT_EQ(run().valueAt(kFailed, kTimeLimit - 1), 0);
    EXPECT_GT(run().valueAt(kFailed, kTimeLimit + 0.3).get<float>(), 0.3f);
    EXPECT_EQ(run().valueAt(kFailed, kTimeLimit + 0.7), 1) << "shown after half a second";
    EXPECT_EQ(run().valueAt(kFailed, restart + 2 * kFrame), 0) << "hidden again in the restarted level";
    EXPECT_EQ(run().valueAt(kClock, restart + 2 * kFrame), "01:00");
}

// ---- the Tide Race, run in time ----

TEST(TideRaceInTime, TheGateLoadsTheNextLevelWithoutStoringProgressAndTheCaptionsSeeTheCamera) {
    const Vec2 stick = uiCentre(5, "Joystick");
    const Vec2 forward = stick + Vec2{0, -100}, right = stick + Vec2{100, 0}, left = stick + Vec2{-100, 0};
    Touches t;
    // North along the causeway, a quarter turn right, east over the dyke, a quarter turn left, north
    // to the gate.
    t.down(0.3, 0, stick).move(0.32, 0, forward);
    t.move(7.0, 0, right).move(8.0, 0, forward);
    t.move(13.1, 0, left).move(14.1, 0, forward).up(24.0, 0);
    const char* const halfway = "Halfway Caption/TriggerTextReclama/visibleGUI";
    const char* const gate = "Gate Caption/TriggerTextfinal/visibleGUI";
    ProgramRun run("tide-in-time");
    ASSERT_EQ(run.play(t, 25, {halfway, gate}, {"--scene", "5"}), 0) << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});
    ASSERT_EQ(run.sceneLoads(), (std::vector<int>{5, 6}));
    EXPECT_LT(run.sceneLoadTimes()[1], kTimeLimit);
    EXPECT_TRUE(run.storeWrites({"CurrentLevel"}).empty());
    EXPECT_TRUE(run.sounds("Timed Time Up").empty());
    // The camera, following the player, passes through both camera-tested captions.
    for (const char* caption : {halfway, gate}) {
        int shown = 0;
        for (const auto& [time, value] : run.changes(caption)) shown += value == true;
        EXPECT_EQ(shown, 1) << caption;
    }
}

}  // namespace
}  // namespace wf::scenario
