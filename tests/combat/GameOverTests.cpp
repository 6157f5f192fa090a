// Game over, the stage-clear banner and the aim mark.

#include "combat/Crosshair.h"
#include "combat/GameOver.h"
#include "combat/StageClear.h"
#include "combat/Status.h"
#include "engine/ui/UiModule.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace combat;

// The colon in the suffix keeps an object from matching another whose name merely ends the same
// way. The commands are copied out, so the result does not depend on the draw list staying
// unchanged.
std::vector<DrawCommand> drawnBy(World& world, const std::string& object) {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : uiOf(world).drawList().commands)
        if (c.source.ends_with(":" + object)) out.push_back(c);
    return out;
}

TEST(GameOver, ThePlayersDeathBodyReloadsTheLevelAfterItsDelay) {
    CombatWorld s;
    s.write("templates/hero-dead.json", R"({"name": "HeroDead", "components": [{"type": "GameOver"}]})");
    s.loadLevel(
        {ground(), fighter("Hero", "Player", {0, 1.1f, 0}, R"("deathBody": "templates/hero-dead.json")")});
    s.step();
    EXPECT_EQ(s.sceneLoads, 1);
    // More damage than the hero's 100 health, so he dies and the template named in deathBody,
    // which carries the GameOver, takes his place.
    s.component<Status>("Hero").OnDamage(1000);
    s.step(149);  // 2.98 s
    EXPECT_EQ(s.sceneLoads, 1);
    EXPECT_FALSE(s.component<GameOver>("HeroDead").menu);
    // 151 frames of 0.02 s make 3.02 s, so the two checks lie on either side of a 3 s delay.
    s.step(2);
    EXPECT_EQ(s.sceneLoads, 2);
    // Still index 1: the level itself was loaded again, not the menu at index 0.
    EXPECT_EQ(s.world().sceneIndex(), 1);
    EXPECT_EQ(s.count("HeroDead"), 0);
    EXPECT_EQ(s.component<Status>("Hero").health, 100) << "the level starts afresh";
}

TEST(GameOver, APausedGameNeverReloads) {
    CombatWorld s;
    s.write("templates/hero-dead.json", R"({"name": "HeroDead", "components": [{"type": "GameOver"}]})");
    s.loadLevel(
        {ground(), fighter("Hero", "Player", {0, 1.1f, 0}, R"("deathBody": "templates/hero-dead.json")")});
    s.step();
    s.component<Status>("Hero").OnDamage(1000);
    s.step();
    s.world().setTimeScale(0);
    // At normal speed 400 frames would be 8 s, well beyond the delay, so only the time scale of 0
    // holds the reload back.
    s.step(400);
    EXPECT_EQ(s.sceneLoads, 1);
}

TEST(StageClear, ShowsItsTextFromDelayForDurationInTheMiddleOfTheScreen) {
    CombatWorld s;
    // No fields are given, so the defaults are tested: the checks at 1.98, 2.02, 9.98 and 10.02 s
    // bracket a delay of 2 s and a duration of 8 s.
    s.load({R"({"name": "Banner", "components": [{"type": "StageClear"}]})"});
    const StageClear& banner = s.component<StageClear>("Banner");
    s.step(99);  // 1.98 s
    EXPECT_FALSE(banner.show);
    EXPECT_TRUE(drawnBy(s.world(), "Banner").empty());
    s.step(2);
    EXPECT_TRUE(banner.show);
    const auto drawn = drawnBy(s.world(), "Banner");
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Text Here");
    // The centre is at 390 + 250 = 640 and 260 + 100 = 360, the middle of a 1280 × 720 screen.
    EXPECT_EQ(drawn[0].rect, (Rect{390, 260, 500, 200}));
    s.step(398);  // 9.98 s
    EXPECT_TRUE(banner.show);
    s.step(2);
    EXPECT_FALSE(banner.show);
}

TEST(Crosshair, DrawsTheMarkAtItsSizeInTheMiddle) {
    struct Case {
        int w, h;
        Rect at;
    };
    // An even size centres exactly: 640 - 32 = 608 and 360 - 32 = 328. For 33 × 17 the exact
    // corner would be (623.5, 351.5), and the mark is expected on whole pixels at (624, 352).
    for (const Case c : {Case{64, 64, {608, 328, 64, 64}}, Case{33, 17, {624, 352, 33, 17}}}) {
        CombatWorld s;
        auto mark = std::make_shared<Image>();
        mark->width = c.w;
        mark->height = c.h;
        mark->rgba.assign(static_cast<std::size_t>(c.w * c.h * 4), 255);
        s.load({});
        // The image exists only in memory, so it has to be in the asset store before the scene
        // that names its path is loaded; the empty load above creates the world that owns the
        // store.
        s.world().assets().put<Image>("ui/cross.png", mark);
        s.load(
            {R"({"name": "Aim", "components": [{"type": "Crosshair", "fields": {"TextureCross": "ui/cross.png"}}]})"});
        s.step();
        const auto drawn = drawnBy(s.world(), "Aim");
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect, c.at);
    }
}

}  // namespace
}  // namespace wf
