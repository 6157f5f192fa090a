/*
 * Checks how a character loses health, dies and heals, by calling its Status directly in a small
 * combat world. Death has two stages that the tests keep apart: the effects that show as soon as
 * OnDamage returns, such as the dead flag and the body left behind, and the removal of the
 * character, which takes one more world step.
 */
#include "combat/Status.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace combat;

TEST(Status, DamageTakesAtLeastOneAndDeathComesBelowOne) {
    struct Case {
        int health, amount;
        int taken, healthAfter;
        bool dead;
    };
    // Amounts below 1 count as 1, so zero damage still kills at 1 health. The return value is not
    // limited to the health left: 500 against 10 returns 500 while health stops at 0.
    const Case cases[] = {{100, 0, 1, 99, false}, {100, -5, 1, 99, false}, {10, 9, 9, 1, false},
                          {10, 10, 10, 0, true},  {10, 500, 500, 0, true}, {1, 0, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.health) + " - " + std::to_string(c.amount));
        CombatWorld s;
        s.load({ground(), fighter("Orc", "Enemy", {2, 1, 3}, R"("health": )" + std::to_string(c.health))});
        s.step();
        Status& status = s.component<Status>("Orc");
        EXPECT_EQ(status.OnDamage(c.amount), c.taken);
        EXPECT_EQ(status.health, c.healthAfter);
        EXPECT_EQ(status.dead, c.dead);
        // The body is there as soon as OnDamage returns, while the character itself goes in the
        // following step.
        EXPECT_EQ(s.count("DeathBody"), c.dead ? 1 : 0);
        s.step();
        EXPECT_EQ(s.count("Orc"), c.dead ? 0 : 1);
    }
}

TEST(Status, DiesOnceAndLeavesItsDeathBodyWhereItStood) {
    CombatWorld s;
    s.load({ground(), fighter("Orc", "Enemy", {2, 1, 3}, R"("health": 10)")});
    s.step();
    // A turn other than the default shows that the body takes over the rotation along with the
    // position.
    s.object("Orc").transform().setEulerAngles({0, 30, 0});
    Status& status = s.component<Status>("Orc");
    EXPECT_EQ(status.OnDamage(10), 10);
    // The object goes at the end of the frame; until then further damage is refused.
    EXPECT_EQ(status.OnDamage(10), 0);
    EXPECT_EQ(status.health, 0);
    ASSERT_EQ(s.count("DeathBody"), 1);
    const Transform& body = s.object("DeathBody").transform();
    EXPECT_TRUE(approxEqual(body.position(), {2, 1, 3}));
    EXPECT_NEAR(body.eulerAngles().y, 30, 1e-3f);
    s.step();
    EXPECT_EQ(s.count("Orc"), 0);
    EXPECT_EQ(s.count("DeathBody"), 1);
}

TEST(Status, OnlyThePlayersDeathDisablesTheCoins) {
    CombatWorld s;
    s.load({ground(),
            fighter("Hero", "Player", {0, 1, 0}, R"("health": 5)", R"({"type": "TestCoinListener"})"),
            fighter("Orc", "Enemy", {5, 1, 0}, R"("health": 5)", R"({"type": "TestCoinListener"})")});
    s.step();
    CoinListener& hero = s.component<CoinListener>("Hero");
    CoinListener& orc = s.component<CoinListener>("Orc");
    // The enemy dies first and has a listener of its own, so a coin call made for its death would
    // show up there.
    s.component<Status>("Orc").OnDamage(5);
    EXPECT_EQ(orc.disabled, 0);
    s.component<Status>("Hero").OnDamage(5);
    EXPECT_EQ(hero.disabled, 1);
    EXPECT_EQ(s.count("DeathBody"), 2);
}

TEST(Status, APlayerWithoutACoinCounterStillDiesAndTheLogSaysSo) {
    CombatWorld s;
    s.load({ground(), fighter("Hero", "Player", {0, 1, 0}, R"("health": 5)")});
    s.step();
    s.component<Status>("Hero").OnDamage(5);
    EXPECT_TRUE(s.w().logged("DisableCoins"));
    EXPECT_EQ(s.count("DeathBody"), 1);
    s.step();
    EXPECT_EQ(s.count("Hero"), 0);
}

TEST(Status, AMissingDeathBodyIsANullReferenceButTheCharacterIsStillGone) {
    CombatWorld s;
    s.load({ground(), R"({"name": "Orc", "tag": "Enemy", "components": [{"type": "Status"}]})"});
    s.step();
    Status& status = s.component<Status>("Orc");
    (void)s.world().callHook(status, "test", [&] { status.OnDamage(1000); });
    EXPECT_TRUE(status.dead);
    // The null reference raised inside the hook call ends up in the log and does not end the test,
    // so the checks after it still run.
    EXPECT_EQ(s.w().logCount("deathBody"), 1);
    s.step();
    EXPECT_EQ(s.count("Orc"), 0);
}

TEST(Status, HealingIsCappedAtTheMaximum) {
    struct Case {
        int health, hp, after;
    };
    // 80 + 55 would be 135 and stops at 100, while 20 + 55 = 75 stays below the maximum.
    for (const Case c : {Case{80, 55, 100}, Case{20, 55, 75}, Case{100, 1, 100}}) {
        CombatWorld s;
        s.load({fighter("Hero", "Player", {0, 1, 0}, R"("health": )" + std::to_string(c.health))});
        Status& status = s.component<Status>("Hero");
        status.Heal(c.hp, 999);
        EXPECT_EQ(status.health, c.after);
    }
}

}  // namespace
}  // namespace wf
