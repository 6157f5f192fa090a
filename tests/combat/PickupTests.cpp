// The damage volume, the healing potion and the child carrier.

#include "combat/BulletStatus.h"
#include "combat/Status.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace combat;

TEST(DamageArea, HurtsThePlayerOnEachEntryButNotWhileItStays) {
    CombatWorld s;
    // The spikes reach from z = -1 to 1, so both fighters start well outside. A health of 200
    // leaves room for two hits of 30.
    s.load({ground(), fighter("Hero", "Player", {0, 1.1f, -5}, R"("health": 200)"),
            fighter("Orc", "Enemy", {0, 1.1f, 5}),
            R"({"name": "Spikes", "position": [0, 1, 0], "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
                {"type": "DamageArea", "fields": {"damage": 30}}]})"});
    s.step();
    Status& hero = s.component<Status>("Hero");
    Transform& body = s.object("Hero").transform();
    body.setPosition({0, 1.1f, 0});
    s.object("Orc").transform().setPosition({0.5f, 1.1f, 0});
    // Twenty frames inside cost a single hit, 200 - 30 = 170.
    s.step(20);
    EXPECT_EQ(hero.health, 170);
    EXPECT_EQ(s.component<Status>("Orc").health, 100) << "only the player";
    body.setPosition({0, 1.1f, -5});
    // The frames spent outside let the exit register, so that moving back counts as a new entry
    // and takes another 30, from 170 to 140.
    s.step(2);
    body.setPosition({0, 1.1f, 0});
    s.step(2);
    EXPECT_EQ(hero.health, 140);
    EXPECT_EQ(s.count("Spikes"), 1);
}

TEST(HealingPotion, HealsThePlayerUpToTheMaximumSoundsAndGoes) {
    struct Case {
        const char* tag;
        int health, after;
        bool taken;
    };
    // The potion's default amount shows in the second case, 75 - 20 = 55. In the first, 80 + 55 =
    // 135 is cut to the maximum of 100. An enemy is not healed and leaves the potion in place.
    for (const Case c :
         {Case{"Player", 80, 100, true}, Case{"Player", 20, 75, true}, Case{"Enemy", 20, 20, false}}) {
        SCOPED_TRACE(std::string(c.tag) + std::to_string(c.health));
        CombatWorld s;
        // The fighter starts five units away, so the pickup can only happen after the move below.
        s.load({ground(),
                fighter("Someone", c.tag, {0, 1.1f, -5}, R"("health": )" + std::to_string(c.health)),
                R"({"name": "Potion", "position": [0, 1, 0], "components": [
                    {"type": "SphereCollider", "fields": {"isTrigger": true}},
                    {"type": "HealingPotion", "fields": {"healthSound": "templates/sound.json"}}]})"});
        s.step();
        s.object("Someone").transform().setPosition({0, 1.1f, 0});
        s.step(2);
        EXPECT_EQ(s.component<Status>("Someone").health, c.after);
        EXPECT_EQ(s.count("Potion"), c.taken ? 0 : 1);
        EXPECT_EQ(s.count("Sound"), c.taken ? 1 : 0);
        if (c.taken) {
            // The sound appears where the potion was, at y = 1, and not at the player's height of
            // 1.1.
            EXPECT_TRUE(approxEqual(s.object("Sound").transform().position(), {0, 1, 0}));
        }
    }
}

TEST(BulletChildGetDamage, TheChildDealsItsMastersRollForItsMastersSide) {
    CombatWorld s;
    // The child's own fields would draw a damage of 1 and it names no side, while the master draws
    // 30 to 39 for "Enemy". Matching values therefore have to come from the master.
    s.write("templates/volley.json", R"({"name": "Master", "components": [
        {"type": "BulletStatus", "fields": {"damage": 30, "damageMax": 40, "shooterTag": "Enemy"}}],
        "children": [{"name": "Child", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true}},
            {"type": "BulletStatus", "fields": {"damage": 1, "damageMax": 2}},
            {"type": "BulletChildGetDamage", "fields": {"master": "Master"}}]}]})");
    s.load({ground(), fighter("Hero", "Player", {0, 1.1f, 0})});
    s.step();
    // Spawned high above the hero, so the child can take over the master's values in the next
    // frame before it touches anyone.
    GameObject& volley = s.spawn("templates/volley.json", {0, 30, 0});
    s.step();
    const BulletStatus& master = *volley.getComponent<BulletStatus>();
    const BulletStatus& child = *s.object("Child").getComponent<BulletStatus>();
    EXPECT_EQ(child.totalDamage, master.totalDamage);
    EXPECT_EQ(child.shooterTag, "Enemy");
    // Moving the master carries its child along, and it is the child's trigger sphere that meets
    // the hero.
    volley.transform().setPosition({0, 1.1f, 0});
    s.step(2);
    EXPECT_EQ(s.component<Status>("Hero").health, 100 - master.totalDamage);
    EXPECT_EQ(s.count("Child"), 0);
}

}  // namespace
}  // namespace wf
