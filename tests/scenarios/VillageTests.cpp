// The village played through the program along its road: the elder's greeting,
// the coins, the grain sacks, a purchase at Vell's stall, the barn gate opened
// with its key, the swift boots, the old key for the tower door and the exit.

#include "tests/scenarios/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wf::scenario {
namespace {

constexpr int kVillage = 4;
const char* const kPosition = "Player/Transform/position";
const char* const kCoins = "Touch Canvas/Coin Counter/Count/Text/text";
const char* const kArrows = "Touch Canvas/Arrow Counter/Count/Text/text";
const char* const kQuest = "Player/NeededItems/CurItemsCount";
const char* const kTrader = "Merchant/TradeNpc/LookOnTarget";
const char* const kTowerDoor = "Tower/Door Volume/DoorKey/Opened";

bool has(const ProgramRun& run, const std::string& kind, const std::string& key, const std::string& value) {
    for (const Json& e : run.events(kind))
        if (e.value(key, "") == value) return true;
    return false;
}

double timeOf(const ProgramRun& run, const std::string& kind, const std::string& key,
              const std::string& value) {
    for (const Json& e : run.events(kind))
        if (e.value(key, "") == value) return e["time"].get<double>();
    return -1;
}

// The values a watch took in the village (it reads null once the next level is loaded).
std::vector<std::string> values(const ProgramRun& run, const std::string& watch) {
    std::vector<std::string> out;
    for (const auto& [time, v] : run.changes(watch))
        if (!v.is_null()) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
    return out;
}

TEST(Village, TalkCollectBuyUnlockAndLeaveAlongTheRoad) {
    const Vec2 stick = uiCentre(kVillage, "Joystick");
    const Vec2 forward = stick + Vec2{0, -100};
    Touches t;
    t.down(0.5, 0, stick).move(0.52, 0, forward).up(1.45, 0);    // to the elder, and wait
    t.down(4.0, 0, stick).move(4.02, 0, forward).up(6.85, 0);    // coins, first sack, the stall
    t.tap(9.0, 1, uiCentre(kVillage, "Buy"));                    // the quiver and the lantern
    t.down(9.5, 0, stick).move(9.52, 0, forward).up(13.6, 0);    // north over the bridge
    t.tap(14.5, 1, uiCentre(kVillage, "Open"));                  // the tower door
    t.down(16.0, 0, stick).move(16.02, 0, forward).up(17.5, 0);  // into the tower
    ProgramRun run("village");
    ASSERT_EQ(run.play(t, 18.0, {kPosition, kCoins, kArrows, kQuest, kTrader, kTowerDoor}, {"--scene", "4"}),
              0)
        << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});

    // The elder turned to the player, saw them and spoke.
    EXPECT_TRUE(has(run, "log", "text", "HitPlayer"));
    EXPECT_EQ(run.sounds("Elder"), std::vector<std::string>{"audio/village-elder.wav"});

    // Three coins on the road, then spent at the stall on goods that appear on the road ahead.
    EXPECT_EQ(values(run, kCoins), (std::vector<std::string>{"0", "1", "2", "3", "0"}));
    EXPECT_EQ(values(run, kTrader), (std::vector<std::string>{"0", "2", "0"}));
    EXPECT_EQ(run.sounds("Merchant").size(), 1u);
    const double bought = timeOf(run, "create", "object", "Quiver");
    EXPECT_NEAR(bought, 9.0, 0.1);
    EXPECT_NEAR(timeOf(run, "create", "object", "Lantern"), bought, 1e-6);
    EXPECT_EQ(values(run, kArrows).back(), "5") << "the quiver was taken";

    // The three sacks, and with the last the log pile is gone.
    EXPECT_EQ(values(run, kQuest), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_NEAR(timeOf(run, "remove", "object", "Log Pile"), timeOf(run, "remove", "object", "Grain Sack 3"),
                0.05);

    // The barn gate opened for the player with its key and closed behind them.
    const double key = timeOf(run, "remove", "object", "Barn Key");
    const double opened = timeOf(run, "sound", "clip", "audio/village-door-open.wav");
    ASSERT_GT(key, 0);
    EXPECT_GT(opened, key);
    EXPECT_GT(timeOf(run, "sound", "clip", "audio/village-door-close.wav"), opened);
    const Vec3 past = run.vecAt(kPosition, 12.5);
    EXPECT_GT(past.z, 9) << "through the gate";

    // The swift boots: the motor's log line, and faster from then on.
    EXPECT_TRUE(has(run, "remove", "object", "Swift Boots"));
    EXPECT_TRUE(has(run, "log", "text", "e"));
    const float before = run.vecAt(kPosition, 10.9).z - run.vecAt(kPosition, 10.6).z;
    const float after = run.vecAt(kPosition, 13.0).z - run.vecAt(kPosition, 12.7).z;
    EXPECT_NEAR(after / before, 1.4f, 0.05f);

    // Over the bridge to the tower, whose door the old key opens from the prompt; then out.
    EXPECT_TRUE(has(run, "remove", "object", "Old Key"));
    EXPECT_GT(run.vecAt(kPosition, 14.0).z, 22.5);
    EXPECT_EQ(values(run, kTowerDoor), (std::vector<std::string>{"false", "true"}));
    EXPECT_EQ(run.storeWrites({"CurrentLevel"}), std::vector<std::string>{"CurrentLevel=5"});
    EXPECT_EQ(run.sceneLoads(), (std::vector<int>{4, 5}));
}

}  // namespace
}  // namespace wf::scenario
