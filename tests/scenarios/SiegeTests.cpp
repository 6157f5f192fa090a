// The touch siege level played through the program: the gates opened from their panel, the
// catapult turned on the drag joystick and fired from its button until enough soldiers fall,
// then the next level; and a round lost to the clock, which restarts the level.

#include "tests/scenarios/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wf::scenario {
namespace {

constexpr int kSiegeTouch = 6;
const char* const kYaw = "Catapult/Transform/eulerAngles";
const char* const kWin = "Rules/GameSettings/win";
const char* const kLose = "Rules/GameSettings/lose";
const char* const kGate = "Gate West/Transform/eulerAngles";

// The catapult's fire button: a screen texture 170 px square, 50 px from the bottom right corner.
const Vec2 kFire{1155, 720 - 135};

int created(const ProgramRun& run, const std::string& prefix, double from = 0, double to = 1e9) {
    int n = 0;
    for (const Json& e : run.events("create"))
        if (e["object"].get<std::string>().rfind(prefix, 0) == 0 && e["time"] >= from && e["time"] <= to) ++n;
    return n;
}

TEST(SiegeTouch, OpenAimFireUntilTheSoldiersFallThenTheNextLevel) {
    const Vec2 stick = uiCentre(kSiegeTouch, "Joystick");
    Touches touches;
    touches.tap(1.0, 0, uiCentre(kSiegeTouch, "Open Button"));
    // Aim: drag right to turn, then as far left to come back down the road.
    touches.down(2.0, 1, stick).move(2.1, 1, stick + Vec2{60, 0}).move(2.7, 1, stick).up(2.75, 1);
    touches.down(3.0, 1, stick).move(3.1, 1, stick - Vec2{60, 0}).move(3.7, 1, stick).up(3.75, 1);
    for (double t = 4.5; t < 60; t += 1.5) touches.tap(t, 2, kFire);

    ProgramRun run("siege-touch-win");
    ASSERT_EQ(run.play(touches, 60, {kYaw, kWin, kLose, kGate}, {"--scene", "6"}), 0) << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});

    // The panel's button swung the gates open with their sound, and the click sounded.
    EXPECT_NEAR(run.vecAt(kGate, 0.9).y, 0, 1e-3);
    EXPECT_NEAR(run.vecAt(kGate, 4.0).y, 260, 0.5);
    EXPECT_EQ(created(run, "Gate Sound", 1.0, 1.3), 2);
    EXPECT_EQ(created(run, "Click Sound", 1.0, 1.3), 1);

    // The drag turned the catapult right and back.
    const float right = run.vecAt(kYaw, 2.75).y;
    EXPECT_GT(right, 8);
    EXPECT_LT(right, 35.01);
    const float back = run.vecAt(kYaw, 3.8).y;
    EXPECT_LT(std::min(back, 360 - back), 1.5) << back;
    EXPECT_FALSE(run.sounds("Catapult", 2.0, 2.8).empty()) << "the turn creaks";

    // Every tap on the fire button threw a stone with the shot sound until the level ended.
    const double won = run.changes(kWin).at(1).first;
    const int shots = created(run, "Catapult Stone", 0, won);
    EXPECT_EQ(shots, created(run, "Catapult Stone", 4.4, won));
    EXPECT_GE(shots, 3);
    EXPECT_EQ(run.sounds("Shot Sound", 0, won).size(), static_cast<size_t>(shots));

    // Five hits on soldiers win; two seconds later the progress is stored and the next level opens.
    EXPECT_TRUE(run.valueAt(kWin, won).get<bool>());
    EXPECT_FALSE(run.valueAt(kLose, won).get<bool>());
    EXPECT_GE(created(run, "Hit Human", 0, won), 5);
    EXPECT_EQ(run.sceneLoads(), (std::vector<int>{6, 7}));
    EXPECT_NEAR(run.sceneLoadTimes()[1], won + 2, 0.05);
    EXPECT_EQ(run.storeWrites({"CurrentLevel"}), (std::vector<std::string>{"CurrentLevel=7"}));
}

TEST(SiegeTouch, RunningOutOfTimeLosesAndRestartsTheLevel) {
    Touches touches;
    touches.tap(10, 0, kFire);  // one stone: far from the five hits needed
    ProgramRun run("siege-touch-lose");
    ASSERT_EQ(run.play(touches, 93, {kWin, kLose}, {"--scene", "6"}), 0) << run.errors();
    const auto lost = run.changes(kLose);
    ASSERT_GE(lost.size(), 2u);
    EXPECT_NEAR(lost[1].first, 90, 0.05) << "the round lasts 90 seconds";
    EXPECT_EQ(run.changes(kWin).size(), 1u) << "never won";
    EXPECT_EQ(run.sceneLoads(), (std::vector<int>{6, 6}));
    EXPECT_NEAR(run.sceneLoadTimes()[1], 92, 0.05);
    EXPECT_TRUE(run.storeWrites({"CurrentLevel"}).empty()) << "a loss stores no progress";
}

}  // namespace
}  // namespace wf::scenario
