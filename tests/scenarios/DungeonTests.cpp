// The dungeon played through the program with keys and mouse: walk up to the
// first skeleton, hold the left button through combos until it falls, open the
// skill book on "k", put Lightning into the first slot, close the book and cast it.

#include "tests/scenarios/ProgramRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wf::scenario {
namespace {

constexpr int kDungeon = 8;
const char* const kDungeonPosition = "Player/Transform/position";
const char* const kSkeleton = "Skeleton 1/Status/health";
const char* const kMenu = "Player/SkillWindow/menu";
const char* const kCasting = "Player/AttackTrigger/isCasting";

// Input times are real seconds; while the skill book is open the game's clock stands still.
// No "mouseAsTouch": a level without touch controls gives the mouse buttons to "Fire1" and "Fire2".
const char* const kTimeline = R"({"origin": "topLeft", "events": [
  {"type": "mouseMove", "delta": [42, 0], "t": 0.2, "comment": "turn 21 degrees right, towards Skeleton 1"},
  {"type": "keyDown", "key": "w", "t": 0.3},
  {"type": "keyUp", "key": "w", "t": 1.9},
  {"type": "mouseDown", "button": 0, "t": 2.0, "comment": "combos until it falls"},
  {"type": "mouseUp", "button": 0, "t": 4.4},
  {"type": "keyPress", "key": "k", "t": 5.0},
  {"type": "mouseMove", "pos": [250, 245], "t": 5.3, "comment": "the first slot"},
  {"type": "mousePress", "button": 0, "t": 5.4},
  {"type": "mouseMove", "pos": [350, 355], "t": 5.8, "comment": "grid position 4: Lightning"},
  {"type": "mousePress", "button": 0, "t": 5.9},
  {"type": "keyPress", "key": "k", "t": 6.3},
  {"type": "mousePress", "button": 1, "t": 6.6, "comment": "cast the first slot"}
]})";

TEST(Dungeon, WalkComboASkeletonAssignASkillInTheBookAndCastIt) {
    test::TempFolder folder("dungeon");
    const std::string timeline = folder.write("input.json", kTimeline).string();
    ProgramRun run("dungeon");
    ASSERT_EQ(run.playFile(timeline, 8.0, {kDungeonPosition, kSkeleton, kMenu, kCasting},
                           {"--scene", std::to_string(kDungeon)}),
              0)
        << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});
    ASSERT_EQ(run.sceneLoads(), std::vector<int>{kDungeon});

    // Walking: W carries the player some 8 units along the turned facing.
    const Vec3 start = run.vecAt(kDungeonPosition, 0), walked = run.vecAt(kDungeonPosition, 1.95);
    EXPECT_GT(walked.z - start.z, 7);
    EXPECT_GT(walked.x - start.x, 2);

    // The held button chains combo steps, each with its swing and its slash, until the skeleton falls.
    const std::vector<double> slashes = run.timesOf("create", "Slash");
    ASSERT_GE(slashes.size(), 4u);
    EXPECT_NEAR(slashes[0], 2.1, 0.02);
    EXPECT_EQ(run.sounds("Swing 1", 2.0, 2.05), std::vector<std::string>{"audio/dungeon-swing1.wav"});
    EXPECT_EQ(run.sounds("Swing 3", 2.0, 3.0), std::vector<std::string>{"audio/dungeon-swing3.wav"});
    const auto health = run.changes(kSkeleton);
    ASSERT_GE(health.size(), 3u);
    EXPECT_LT(health[1].second.get<int>(), 70);
    EXPECT_TRUE(health.back().second.is_null());
    EXPECT_EQ(run.timesOf("create", "Remains"), std::vector<double>{health.back().first});
    EXPECT_LT(health.back().first, 4.4);

    // "k" opens the book with the clock stopped; the grid choice logs its position; "k" closes it.
    const auto menu = run.changes(kMenu);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_TRUE(menu[1].second.get<bool>());
    EXPECT_FALSE(menu[2].second.get<bool>());
    EXPECT_DOUBLE_EQ(menu[1].first, menu[2].first) << "no game time passes while the book is open";
    std::vector<std::string> lines;
    for (const Json& e : run.events("log")) lines.push_back(e["text"]);
    EXPECT_EQ(lines, std::vector<std::string>{"4"});

    // The right button casts the new first slot: Lightning leaves 0.7 s into its 1 s cast.
    const std::vector<double> bolts = run.timesOf("create", "Lightning");
    ASSERT_EQ(bolts.size(), 1u);
    const auto casting = run.changes(kCasting, menu[2].first);
    ASSERT_EQ(casting.size(), 2u);
    EXPECT_TRUE(casting[0].second.get<bool>());
    EXPECT_NEAR(bolts[0] - casting[0].first, 0.7, 0.02);
    EXPECT_NEAR(casting[1].first - casting[0].first, 1.0, 0.02);
    EXPECT_TRUE(run.timesOf("create", "Fire Bolt").empty());
}

TEST(Dungeon, TheGateInTheNorthWallLeadsOnToTheLastLevel) {
    test::TempFolder folder("dungeon");
    const std::string timeline = folder
                                     .write("input.json", R"({"events": [
        {"type": "keyDown", "key": "w", "t": 0.3}, {"type": "keyUp", "key": "w", "t": 9.0}]})")
                                     .string();
    ProgramRun run("dungeon-gate");
    ASSERT_EQ(run.playFile(timeline, 9.0, {}, {"--scene", std::to_string(kDungeon)}), 0) << run.errors();
    EXPECT_EQ(run.sceneLoads(), (std::vector<int>{kDungeon, 9}));
    EXPECT_EQ(run.storeWrites({"CurrentLevel"}), std::vector<std::string>{"CurrentLevel=9"});
}

}  // namespace
}  // namespace wf::scenario
