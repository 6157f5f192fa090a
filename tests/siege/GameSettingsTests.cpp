// The round rules of a siege level: the kill counter against the clock, the result labels and
// the scene change two seconds later, with the progress stored on a win.
#include "engine/core/Core.h"
#include "engine/ui/UiModule.h"
#include "siege/GameSettings.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::FlowWorld;

std::string rules(int need, float life, int next = 4) {
    return R"({"objects": [{"name": "Rules", "components": [{"type": "GameSettings", "fields": {
        "needUnitDie": )" +
           std::to_string(need) + R"(, "RoundLife": )" + std::to_string(life) + R"(, "SceneNumber": )" +
           std::to_string(next) + "}}]}]}";
}

std::vector<std::string> labels(World& world) {
    std::vector<std::string> out;
    for (const DrawCommand& c : uiOf(world).drawList().commands)
        if (c.kind == DrawCommand::Kind::Text && c.source.find("Rules") != std::string::npos)
            out.push_back(c.text);
    return out;
}

bool hasLabel(World& world, const std::string& text) {
    const auto l = labels(world);
    return std::find(l.begin(), l.end(), text) != l.end();
}

GameSettings& settings(FlowWorld& f) {
    return f.w().component<GameSettings>("Rules");
}

TEST(GameSettings, EnoughHitsWinAndTwoSecondsLaterTheNextSceneIsStoredAndOpened) {
    FlowWorld f;
    GameSettings::unitDie(f.world()) = 7;  // left over from an earlier level
    f.play(rules(2, 30), 2);
    f.w().step();
    EXPECT_EQ(GameSettings::unitDie(f.world()), 0) << "reset at the start of each siege level";
    EXPECT_TRUE(hasLabel(f.world(), "Time:29"));
    GameSettings::unitDie(f.world()) = 2;
    f.w().step();
    EXPECT_TRUE(settings(f).win);
    EXPECT_TRUE(hasLabel(f.world(), "Win"));
    const float left = settings(f).roundtimeot;
    f.w().step(98);
    EXPECT_FLOAT_EQ(settings(f).roundtimeot, left) << "the clock stops on a win";
    EXPECT_TRUE(f.loads.empty());
    f.w().step(2);
    EXPECT_EQ(f.loads, std::vector<int>{4});
    ASSERT_EQ(f.writes.size(), 1u);
    EXPECT_EQ(f.writes[0].first, "CurrentLevel");
    EXPECT_EQ(f.writes[0].second, 4);
    EXPECT_TRUE(f.inScene(4));
}

TEST(GameSettings, TimeRunningOutLosesAndRestartsTheLevelWithoutStoringProgress) {
    FlowWorld f;
    f.play(rules(3, 1), 2);
    GameSettings::unitDie(f.world()) = 0;
    f.w().step(51);
    EXPECT_TRUE(settings(f).lose);
    EXPECT_LT(settings(f).roundtimeot, 0);
    EXPECT_GT(settings(f).roundtimeot, -0.03f) << "the clock stops just below zero";
    EXPECT_TRUE(hasLabel(f.world(), "Lose"));
    EXPECT_TRUE(hasLabel(f.world(), "Time:0"));
    f.w().step(100);
    EXPECT_EQ(f.loads, std::vector<int>{2});
    EXPECT_TRUE(f.writes.empty());
}

TEST(GameSettings, NoHitsNeededWinsAtOnceAndNoTimeLimitNeverLoses) {
    {
        FlowWorld f;
        f.play(rules(0, 5, 3), 2);
        f.w().step();
        EXPECT_TRUE(settings(f).win);
        f.w().step(100);
        EXPECT_EQ(f.loads, std::vector<int>{3});
    }
    FlowWorld f;
    f.play(rules(1, 0), 2);
    f.w().step(500);
    EXPECT_FALSE(settings(f).lose);
    EXPECT_TRUE(hasLabel(f.world(), "Time:0"));
    EXPECT_TRUE(f.loads.empty());
}

TEST(GameSettings, TheResultLabelsSitMidScreenAndTheTimeAtTheTopRight) {
    FlowWorld f;
    f.play(rules(0, 9), 2);
    f.w().step();  // won in the first frame: the clock never moved
    for (const DrawCommand& c : uiOf(f.world()).drawList().commands) {
        if (c.text == "Win") {
            EXPECT_EQ(c.rect, (Rect{590, 345, 150, 30}));
        } else if (c.text.rfind("Time:", 0) == 0) {  // inside the label's rectangle, less its padding
            EXPECT_GE(c.rect.x, 1100);
            EXPECT_LE(c.rect.x + c.rect.width, 1200);
            EXPECT_GE(c.rect.y, 30);
            EXPECT_LE(c.rect.y + c.rect.height, 50);
        }
    }
    EXPECT_EQ(labels(f.world()), (std::vector<std::string>{"Win", "Time:9"}));
}

TEST(GameSettings, AWinAndALossSettledInTheSameFrameSettleForTheWin) {
    // Whichever of the two reaches the end of the shared pause first in that frame.
    for (int lateFrames : {0, 1}) {
        SCOPED_TRACE(lateFrames);
        FlowWorld f;
        f.play(rules(1, 1), 2);
        f.w().step(51 + lateFrames);
        ASSERT_TRUE(settings(f).lose);
        // The last hit lands during the pause: both labels show and the pause runs twice as fast.
        GameSettings::unitDie(f.world()) = 1;
        f.w().step();
        EXPECT_TRUE(hasLabel(f.world(), "Win"));
        EXPECT_TRUE(hasLabel(f.world(), "Lose"));
        f.w().step(60);
        EXPECT_EQ(f.loads, std::vector<int>{4}) << "the next scene, not a restart";
        ASSERT_EQ(f.writes.size(), 1u);
        EXPECT_EQ(f.writes[0].second, 4);
        EXPECT_TRUE(f.inScene(4));
    }
}

}  // namespace
}  // namespace wf
