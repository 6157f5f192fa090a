/*
 * Puts a trigger sphere with a BulletStatus into small simulated worlds and checks whom it
 * damages, how its damage is drawn and when it disappears. Each test writes a carrier template,
 * loads a scene and spawns the template, then usually steps frames, since the start draw and the
 * trigger contacts happen during a step. Where damage and damageMax are equal the draw is fixed,
 * so health can be compared exactly; where they differ, the tests check the bounds or the whole
 * set of drawn values.
 */
#include "combat/BulletStatus.h"
#include "combat/Status.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace wf {
namespace {

using namespace combat;

// A trigger sphere carrying `fields` of its BulletStatus.
std::string carrier(const std::string& fields) {
    // `fields` is pasted as raw JSON between the braces, so it must be a comma-separated list of
    // members without braces of its own.
    return R"({"name": "Carrier", "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.5}},
        {"type": "BulletStatus", "fields": {)" +
           fields + "}}]}";
}

TEST(BulletStatus, HitsOnlyTheOtherSideAndOtherwiseStays) {
    struct Case {
        const char* shooter;
        const char* targetTag;
        bool hit;
    };
    // Besides the two opposing pairs, the table covers the same side, tags that belong to neither
    // side, and a lower-case "player", which shows that the side name has to match in case too.
    const Case cases[] = {{"Player", "Enemy", true}, {"Enemy", "Player", true}, {"Player", "Player", false},
                          {"Enemy", "Enemy", false}, {"Player", "Wall", false}, {"Enemy", "Untagged", false},
                          {"player", "Enemy", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shooter) + " on " + c.targetTag);
        CombatWorld s;
        s.write("templates/carrier.json",
                carrier(R"("damage": 12, "damageMax": 12, "shooterTag": ")" + std::string(c.shooter) + "\""));
        s.load({ground(), fighter("Target", c.targetTag, {0, 1, 0})});
        s.step();
        s.spawn("templates/carrier.json", {0, 1, 0});
        s.step(3);
        // A hit takes the fixed 12 from the fighter's 100, leaving 88, and removes the carrier; a
        // miss leaves both as they were.
        EXPECT_EQ(s.component<Status>("Target").health, c.hit ? 88 : 100);
        EXPECT_EQ(s.count("Carrier"), c.hit ? 0 : 1);
    }
}

TEST(BulletStatus, APenetratingCarrierHitsEveryTargetItPasses) {
    CombatWorld s;
    // No shooterTag is given, so this relies on the default side being one that hits "Enemy".
    s.write("templates/carrier.json", carrier(R"("damage": 7, "damageMax": 7, "penetrate": true)"));
    s.load({ground(), fighter("A", "Enemy", {0, 1, 2}), fighter("B", "Enemy", {0, 1, 4})});
    s.step();
    GameObject& c = s.spawn("templates/carrier.json", {0, 1, 0});
    // Sixty steps of 0.1 take the carrier from z = 0 to 6, past A at 2 and B at 4. A step is much
    // shorter than the sphere's radius of 0.5, so no target is jumped over.
    for (int i = 0; i < 60; ++i) {
        c.transform().setPosition(c.transform().position() + Vec3{0, 0, 0.1f});
        s.step();
    }
    // One hit each, 100 - 7 = 93, although the carrier overlaps a target for many frames in a row.
    EXPECT_EQ(s.component<Status>("A").health, 93);
    EXPECT_EQ(s.component<Status>("B").health, 93);
    EXPECT_EQ(s.component<BulletStatus>("Carrier").popDamage, 7);
    EXPECT_EQ(s.count("Carrier"), 1);
}

TEST(BulletStatus, TheStartDrawCountsAndStaysWithinItsHalfOpenRange) {
    CombatWorld s;
    s.write("templates/ten.json", carrier(R"("damage": 10, "damageMax": 20)"));
    s.write("templates/twelve.json", carrier(R"("damage": 12, "damageMax": 12)"));
    s.load({});
    std::set<int> drawn;
    // With ten equally likely values, the chance of missing a given one in 300 draws is 0.9^300,
    // about 2e-14, so the exact checks below can be relied on.
    for (int i = 0; i < 300; ++i) {
        BulletStatus& ten = *s.spawn("templates/ten.json", {0, 50, 0}).getComponent<BulletStatus>();
        BulletStatus& twelve = *s.spawn("templates/twelve.json", {0, 50, 0}).getComponent<BulletStatus>();
        EXPECT_EQ(ten.totalDamage, 0);  // nothing drawn before the start hook
        s.step();
        drawn.insert(ten.totalDamage);
        // The range from 12 to 12 holds nothing when read as half-open, and yields its lower
        // bound.
        EXPECT_EQ(twelve.totalDamage, 12);
    }
    // A lowest value of 10, a highest of 19 and ten distinct values together mean that each
    // integer from 10 to 19 came up and 20 did not.
    EXPECT_EQ(*drawn.begin(), 10);
    EXPECT_EQ(*drawn.rbegin(), 19);
    EXPECT_EQ(drawn.size(), 10u);
}

TEST(BulletStatus, SettingRecordsTheSideAndTheAttackersValueForItsType) {
    struct Case {
        const char* type;
        int recorded;
    };
    for (const Case c : {Case{"Physic", 3}, Case{"Magic", 8}, Case{"1", 8}}) {
        SCOPED_TRACE(c.type);
        CombatWorld s;
        // "1" is written without quotes, so the template holds the number 1; it must select the
        // same type as the name "Magic" and record 8.
        const std::string type = std::string(c.type) == "1" ? "1" : "\"" + std::string(c.type) + "\"";
        s.write("templates/carrier.json", carrier(R"("damage": 4, "damageMax": 6, "AttackType": )" + type));
        s.load({});
        BulletStatus& b = *s.spawn("templates/carrier.json", {0, 50, 0}).getComponent<BulletStatus>();
        // No frame has run since the spawn, so the total of 4 or 5 checked below has to be drawn
        // by this call and not by the start hook.
        b.Setting(3, 8, "Enemy");
        EXPECT_EQ(b.shooterTag, "Enemy");
        EXPECT_EQ(b.playerAttack, c.recorded);
        EXPECT_GE(b.totalDamage, 4);
        EXPECT_LT(b.totalDamage, 6);
    }
}

TEST(BulletStatus, VarianceIsClampedAtStartAndNeverEntersTheDamage) {
    struct Case {
        int variance, kept;
    };
    // Values outside 1 to 100 move to the nearer end: -7 and 0 become 1, and 150 becomes 100.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{40, 40}, Case{100, 100}, Case{150, 100}, Case{-7, 1}}) {
        SCOPED_TRACE(c.variance);
        CombatWorld s;
        s.write("templates/carrier.json",
                carrier(R"("damage": 9, "damageMax": 9, "variance": )" + std::to_string(c.variance)));
        s.load({});
        BulletStatus& b = *s.spawn("templates/carrier.json", {0, 50, 0}).getComponent<BulletStatus>();
        s.step();
        EXPECT_EQ(b.variance, c.kept);
        EXPECT_EQ(b.totalDamage, 9);
    }
}

TEST(BulletStatus, AMagicCarrierTakesNoHealthButStillCountsAHitAndGoes) {
    CombatWorld s;
    s.write("templates/carrier.json", carrier(R"("damage": 30, "damageMax": 30, "AttackType": "Magic")"));
    s.load({ground(), fighter("Orc", "Enemy", {0, 1, 0})});
    s.step();
    GameObject& c = s.spawn("templates/carrier.json", {0, 1, 0});
    const BulletStatus& b = *c.getComponent<BulletStatus>();
    s.step(3);
    // Health stays at 100 in spite of the 30 damage, so the carrier's removal is the only sign
    // that the contact counted.
    EXPECT_EQ(s.component<Status>("Orc").health, 100);
    EXPECT_EQ(s.count("Carrier"), 0);
    (void)b;
}

}  // namespace
}  // namespace wf
