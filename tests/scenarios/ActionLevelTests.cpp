// The action level played through the program: walk up to the first brute, take
// its blow, shoot it down, drink the potion on the way, walk on into the arena
// until the guards and the warden beat the player, and see the level restart.

#include "tests/scenarios/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wf::scenario {
namespace {

constexpr int kAction = 3;
const char* const kHealth = "Player/Status/health";
const char* const kBrute = "Brute/Status/health";
const char* const kArrows = "Player/CameraRelativeControlMy/Arrows";

TEST(ActionLevel, AFightAPotionADeathAndTheLevelAgain) {
    const Vec2 stick = uiCentre(kAction, "Joystick");
    const Vec2 shoot = uiCentre(kAction, "Attack Button");
    Touches t;
    // A second of walking brings the first brute on; it comes and strikes while the player waits.
    t.down(0.2, 0, stick).move(0.22, 0, stick + Vec2{0, -100}).move(1.2, 0, stick).up(1.25, 0);
    // Then arrows, one every 0.35 s: each shot also lunges the player forward, onto the potion.
    for (double at = 3.6; at < 8; at += 0.35) t.tap(at, 1, shoot, 0.05);
    // On into the arena, where the other brute, the casters and the warden close in.
    t.down(8.5, 0, stick).move(8.52, 0, stick + Vec2{0, -100}).move(14.5, 0, stick);

    ProgramRun run("action-level");
    ASSERT_EQ(run.play(t, 26, {kHealth, kBrute, kArrows}, {"--scene", std::to_string(kAction)}), 0)
        << run.errors();
    ASSERT_EQ(run.sceneLoads(), (std::vector<int>{kAction, kAction}));
    const double restart = run.sceneLoadTimes()[1];

    // The brute's blow lands before the first arrow flies.
    const auto health = run.changes(kHealth, 0, restart - 0.01);
    ASSERT_GE(health.size(), 3u);
    EXPECT_LT(health[1].second.get<int>(), 100);
    EXPECT_LT(health[1].first, 3.6);

    // Arrows bring the brute down; it leaves its body behind.
    const auto brute = run.changes(kBrute, 0, restart - 0.01);
    ASSERT_GE(brute.size(), 3u);
    EXPECT_TRUE(brute.back().second.is_null());
    const double bruteDied = brute.back().first;
    EXPECT_EQ(run.timesOf("create", "Fallen Brute"), std::vector<double>{bruteDied});
    EXPECT_LT(run.valueAt(kArrows, bruteDied).get<int>(), 40);

    // The potion: health goes up, the potion goes, its sound plays and is cleaned up after its clip.
    const auto drank = run.timesOf("remove", "Healing Potion");
    ASSERT_EQ(drank.size(), 1u);
    EXPECT_EQ(run.valueAt(kHealth, drank[0]).get<int>(), 100);
    EXPECT_LT(run.valueAt(kHealth, drank[0] - 0.02).get<int>(), 100);
    EXPECT_EQ(run.sounds("Potion Sound"), std::vector<std::string>{"audio/action-potion.wav"});
    ASSERT_EQ(run.timesOf("remove", "Potion Sound").size(), 1u);
    EXPECT_NEAR(run.timesOf("remove", "Potion Sound")[0] - drank[0], 0.45, 0.05);

    // The player falls: the body with the game-over reload, 3 s before the level starts again.
    const auto fell = run.timesOf("create", "Fallen Hero");
    ASSERT_EQ(fell.size(), 1u);
    EXPECT_GT(fell[0], bruteDied);
    EXPECT_TRUE(run.valueAt(kHealth, fell[0]).is_null());
    EXPECT_NEAR(restart - fell[0], 3.0, 0.05);
    // Without a coin counter on the player, "DisableCoins" finds no receiver: the one problem.
    EXPECT_EQ(run.problems(), std::vector<std::string>{"error: SendMessage DisableCoins has no receiver!"});

    // Every swing's sound object went after its clip.
    const auto swings = run.timesOf("create", "Swing Sound 1");
    EXPECT_FALSE(swings.empty());
    EXPECT_EQ(run.timesOf("remove", "Swing Sound 1").size(), swings.size());

    // The level afresh: full health, the brute back, the quiver full.
    EXPECT_EQ(run.valueAt(kHealth, restart).get<int>(), 100);
    EXPECT_EQ(run.valueAt(kBrute, restart).get<int>(), 90);
    EXPECT_EQ(run.valueAt(kArrows, restart).get<int>(), 40);
}

}  // namespace
}  // namespace wf::scenario
