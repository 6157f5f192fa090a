// The village played through the program along its road: the elder's greeting,
// the coins, the grain sacks, a purchase at Vell's stall, the barn gate opened
// with its key, the swift boots, the old key for the tower door and the exit.

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "player/CharacterMotor.h"
#include "quest/Door2.h"
#include "quest/Door5.h"
#include "quest/DoorKeyUI.h"
#include "tests/scenarios/ProgramRun.h"
#include "tests/support/TestWorld.h"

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

// The places off the road, reached by putting the player there in the level itself.
struct VillageYards {
    TestWorld w;
    VillageYards() {
        w.loadGame("game.json", kVillage);
        w.step();
    }
    void visit(Vec3 at, float seconds = 0.1f) {
        w.object("Player").transform().setPosition(at);
        w.stepSeconds(seconds);
    }
    /// An object by its path of names from a root ("Mill/Gate Volume"), for names used more than once.
    GameObject& at(const std::string& path) {
        const size_t slash = path.find('/');
        if (slash == std::string::npos) return w.object(path);
        Transform* t = w.object(path.substr(0, slash)).transform().find(path.substr(slash + 1));
        if (!t) throw std::runtime_error("no object at " + path);
        return t->gameObject();
    }
    template <class T>
    T& component(const std::string& path) {
        return *at(path).getComponent<T>();
    }
    bool active(const std::string& path) { return at(path).activeInHierarchy(); }
};

TEST(Village, TheLeverSendsTheOxCartThatSwingsTheMillGate) {
    VillageYards v;
    EXPECT_FALSE(v.active("Ox Cart")) << "switched off until the lever";
    EXPECT_FALSE(v.active("Lever Panel"));
    v.visit({8, 1.1f, 12});
    EXPECT_TRUE(v.active("Ox Cart"));
    EXPECT_TRUE(v.active("Lever Panel"));
    v.visit({4, 1.1f, 12});
    Door5& gate = v.component<Door5>("Mill/Gate Volume");
    for (int i = 0; i < 600 && !gate._open; ++i) v.w.step();  // the cart rolls into the gate's volume
    ASSERT_TRUE(gate._open);
    EXPECT_TRUE(v.component<AudioSource>("Mill/Gate Volume").isPlaying());
    v.w.stepSeconds(2.1f);
    EXPECT_FALSE(v.component<Animation>("Mill/Gate Hinge").isPlaying());
    EXPECT_FALSE(v.component<AudioSource>("Mill/Gate Volume").isPlaying()) << "the sound ends with the swing";
    EXPECT_NEAR(v.at("Mill/Gate Hinge").transform().localEulerAngles().y, 260, 1)
        << "and the gate stays open";
}

TEST(Village, TheSickleClearsTheBramblesAndTwoKeysOpenTheCellar) {
    VillageYards v;
    EXPECT_TRUE(v.active("Brambles"));
    v.visit({-16, 1.1f, -10});
    EXPECT_FALSE(v.active("Brambles"));
    EXPECT_TRUE(v.active("Sickle Panel"));
    Door2& cellar = v.component<Door2>("Cellar/Cellar Volume");
    v.visit({-22, 1.1f, -4});
    v.visit({-16, 1.1f, 0.8f});
    EXPECT_FALSE(cellar.bl) << "one key of two";
    v.visit({-26, 1.1f, -18});
    EXPECT_EQ(cellar.key, 2);
    v.visit({-16, 1.1f, -6});
    v.visit({-16, 1.1f, 0.8f}, 1.5f);
    EXPECT_TRUE(cellar.bl);
    EXPECT_NEAR(v.at("Cellar/Leaf West").transform().localEulerAngles().y, 265, 1);
}

TEST(Village, TheFeatherRaisesTheJumpAndTheOldKeyOpensTheShedToo) {
    VillageYards v;
    v.visit({12, 1.1f, -18});
    const CharacterMotor& motor = v.w.component<CharacterMotor>("Player");
    EXPECT_FLOAT_EQ(motor.jumping.baseHeight, 1.8f);
    EXPECT_FLOAT_EQ(motor.jumping.extraHeight, 1.8f);

    DoorKeyUI& prompt = v.w.component<DoorKeyUI>("Key Prompt");
    v.visit({-10, 1.1f, 24.8f});
    EXPECT_TRUE(v.active("Key Panel"));
    prompt.OpenDoor();
    EXPECT_TRUE(v.active("No Key Message"));
    v.visit({0, 1.1f, 17});  // the old key
    EXPECT_TRUE(prompt.HaveKey);
    v.visit({-10, 1.1f, 18});
    EXPECT_FALSE(v.active("Key Panel"));
    v.visit({-10, 1.1f, 24.8f});
    prompt.OpenDoor();
    v.w.stepSeconds(1.1f);
    EXPECT_NEAR(v.at("Shed/Door Hinge").transform().localEulerAngles().y, 255, 1);
}

}  // namespace
}  // namespace wf::scenario
