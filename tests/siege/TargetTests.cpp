// Siege targets, the projectile's hits and kill counter, the scenery launcher, the mover and
// the object a projectile removes.
#include "engine/anim/Animation.h"
#include "engine/core/Core.h"
#include "engine/physics/Rigidbody.h"
#include "siege/Bullet.h"
#include "siege/FakeShoots.h"
#include "siege/GameSettings.h"
#include "siege/SiegeTarget.h"
#include "tests/siege/SiegeWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace siege_test;

// A target of `type` walking along +x at 2 units a second, tagged "Human", removed 1 s after a hit.
std::string target(const std::string& type, const std::string& clip, const std::string& tag = "Human") {
    // rfind with position 0 can match only at the start, so it is a prefix test: "Human11" gets a
    // MoveSpeed, "PR1" does not. The target component follows the Animation, which lets a test
    // find it as components().back().
    return triggerBox(
        "Target", tag, {0, 0, 0},
        R"({"type": "Animation", "fields": {"clips": ["anim/)" + clip +
            R"(.json"], "playAutomatically": false}},
        {"type": ")" +
            type + R"(", "fields": {"Lifetime": 1)" +
            (type.rfind("Human", 0) == 0 || type.rfind("KORABL", 0) == 0 ? R"(, "MoveSpeed": 2)" : "") +
            "}}");
}

TEST(SiegeTargets, EveryMemberDiesOnceWithItsOwnClipAndTheMoversWalkUntilThen) {
    const std::vector<SiegeTarget::Member>& members = SiegeTarget::members();
    ASSERT_EQ(members.size(), 17u);
    int movers = 0;
    for (const SiegeTarget::Member& m : members) {
        SCOPED_TRACE(m.name);
        movers += m.moves;
        // Each member gets a world of its own, so a removed target or a leftover projectile cannot
        // affect the next one.
        SiegeWorld s;
        s.load({target(m.name, m.deathClip)});
        GameObject& t = s.object("Target");
        t.transform().setEulerAngles({0, 90, 0});  // forward is +x
        ASSERT_EQ(t.components().back()->typeName(), m.name);
        // 50 steps of 0.02 s are 1 s, so a mover covers 2 units and the rest stay at 0.
        s.step(50);
        EXPECT_NEAR(t.transform().position().x, m.moves ? 2 : 0, 1e-3f);

        // Movers have left the origin, so the shot goes to where the target is now.
        shoot(s, t.transform().position());
        s.step();
        auto& anim = s.w().component<Animation>("Target");
        EXPECT_TRUE(anim.isPlaying(m.deathClip));
        EXPECT_TRUE(s.w().component<SiegeTarget>("Target").die);
        EXPECT_EQ(t.tag(), "Dead");
        // Taken after the step of the hit, so movement in that frame does not count against the
        // stop.
        const float x = t.transform().position().x;
        s.step(25);
        EXPECT_FLOAT_EQ(t.transform().position().x, x) << "a dead target stops";
        // 25 + 30 steps are 1.1 s, past the Lifetime of 1; t must not be used from here on.
        s.step(30);
        EXPECT_EQ(s.count("Target"), 0) << "removed Lifetime seconds after the hit";
    }
    // The loop takes its expectation from m.moves, so only this fixed total notices a flag and its
    // behaviour changing together.
    EXPECT_EQ(movers, 10);
}

TEST(SiegeTargets, TwoProjectilesInOneStepKillOnceButCountTwiceAndADeadTargetCountsNoMore) {
    SiegeWorld s;
    s.load({target("Human11", "D3-DEAD1")});
    s.step();
    // Reset after the first step, so whatever start-up left in the counter stays out of the sums
    // below.
    GameSettings::unitDie(s.world()) = 0;
    shoot(s, {0.3f, 0, 0});
    shoot(s, {-0.3f, 0, 0});
    s.step();
    EXPECT_EQ(GameSettings::unitDie(s.world()), 2) << "both entered while it still carried \"Human\"";
    // Either of the two sounds may be picked for a hit, so only their sum is fixed.
    EXPECT_EQ(s.count("HumanHit1") + s.count("HumanHit2"), 2);
    EXPECT_EQ(s.object("Target").tag(), "Dead");

    // The dead target stays for its Lifetime of 1 s, so this projectile still meets it, now tagged
    // "Dead".
    shoot(s, {0, 0.5f, 0});
    s.step();
    EXPECT_EQ(GameSettings::unitDie(s.world()), 2);
    EXPECT_EQ(s.count("HumanHit1") + s.count("HumanHit2"), 2);
}

TEST(SiegeTargets, OnlyACubKillsATarget) {
    SiegeWorld s;
    s.load({target("PR1", "A20-P-D1"), R"({"name": "Rock", "position": [0, 0, 0], "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody", "fields": {"useGravity": false}}]})"});
    // The rock overlaps the target from the start and has no gravity to carry it off, so contact
    // lasts through these steps.
    s.step(3);
    EXPECT_FALSE(s.w().component<SiegeTarget>("Target").die);
    EXPECT_EQ(s.object("Target").tag(), "Human");
}

TEST(SiegeTargets, AProjectileSoundsEachHitAndCountsHumansOnly) {
    SiegeWorld s;
    // The soldier has no target component to retag it, so it counts as "Human" in all 20 rounds.
    s.load({triggerBox("Soldier", "Human", {0, 0, 0}, ""), triggerBox("Crate", "Untagged", {10, 0, 0}, ""),
            R"({"name": "Wall", "tag": "Stone", "position": [20, 0, 0],
                "components": [{"type": "BoxCollider", "fields": {"size": [2, 2, 2]}}]})"});
    s.step();
    GameSettings::unitDie(s.world()) = 5;
    int human[2] = {0, 0}, stone[2] = {0, 0};
    for (int i = 0; i < 20; ++i) {
        GameObject& a = shoot(s, {0, 0, 0});
        GameObject& b = shoot(s, {10, 0, 0});
        // The wall's near face is at 20 − 1 = 19. From 18.5, at 20 units a second, the projectile
        // covers 0.4 a step, so two steps bring it there.
        GameObject& c = shoot(s, {18.5f, 0, 0});
        c.getComponent<Rigidbody>()->setVelocity({20, 0, 0});
        s.step(2);
        // The picked index must be read before the projectiles are destroyed; 0 stands for the
        // first sound object and 1 for the second.
        ++human[a.getComponent<Bullet>()->numberHuman];
        ++stone[c.getComponent<Bullet>()->numberStone];
        for (GameObject* o : {&a, &b, &c}) s.world().destroy(*o);
        s.step();
    }
    EXPECT_EQ(GameSettings::unitDie(s.world()), 25) << "the crate counted nothing";
    // The sound objects of all rounds are counted together, so they have to outlast the loop's 60
    // steps, 1.2 s.
    EXPECT_EQ(s.count("HumanHit1"), human[0]);
    EXPECT_EQ(s.count("HumanHit2"), human[1]);
    EXPECT_EQ(s.count("StoneHit1"), stone[0]);
    EXPECT_EQ(s.count("StoneHit2"), stone[1]);
    EXPECT_GT(human[0] * human[1] * stone[0] * stone[1], 0) << "both sounds of each kind come up";
    for (GameObject* o : s.all("StoneHit1"))
        EXPECT_GT(o->transform().position().x, 18) << "at the projectile, which had reached the wall";
}

TEST(SiegeTargets, TheSceneryLauncherFiresOnceMoreThanItsIntervalHasGathered) {
    SiegeWorld s;
    s.load({R"({"name": "Launcher", "position": [0, 5, 0], "components": [{"type": "FakeShoots", "fields": {
                "bullet": "templates/shot.json", "Force": 100, "AttackSpeed": 1}}]},
            {"name": "Decor", "components": [{"type": "FakeShoots", "fields": {
                "bullet": "templates/plain-shot.json", "AttackSpeed": 0.5}}]})"});
    s.step(50);  // exactly 1 s gathered: not more than 1 yet
    EXPECT_EQ(s.count("Shot"), 0);
    s.step();
    ASSERT_EQ(s.count("Shot"), 1);
    auto& launcher = s.w().component<FakeShoots>("Launcher");
    EXPECT_EQ(launcher.go.get(), s.all("Shot")[0]);
    // The timer restarts from 0 and carries no remainder over, which is why the shots stay 51
    // frames apart.
    EXPECT_EQ(launcher.timeout, 0);
    s.step();
    EXPECT_NEAR(s.all("Shot")[0]->getComponent<Rigidbody>()->velocity().z, 100 * 0.02f, 1e-4f);
    // This brings the total to 50 + 1 + 1 + 155 = 207 frames, just past the fourth shot.
    s.step(155);  // each shot after 51 frames of 0.02 s: at frames 51, 102, 153 and 204
    EXPECT_EQ(s.count("Shot"), 4) << "about one a second";
    // At 0.5 s the 26th frame is the first to exceed the interval: 7 × 26 = 182 fits into 207
    // frames, 8 × 26 = 208 does not.
    EXPECT_GE(s.count("PlainShot"), 7) << "a clone without a body is fired unpushed";
    EXPECT_FALSE(s.w().logged("error"));
}

TEST(SiegeTargets, TheMoverWalksForeverAndTheDestroyableGoesWhenACubTouchesIt) {
    SiegeWorld s;
    s.load(
        {R"({"name": "Cart", "rotation": [0, 90, 0], "components": [{"type": "move", "fields": {"MoveSpeed": 3}}]})",
         triggerBox("Barrel", "Untagged", {0, 10, 0}, R"({"type": "Destroy"})"),
         triggerBox("Keg", "Untagged", {0, 20, 0}, R"({"type": "Destroy"})"),
         R"({"name": "Rock", "position": [0, 20, 0], "components": [
                {"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody", "fields": {"useGravity": false}}]})"});
    s.step(100);
    // 100 steps are 2 s, and 2 × 3 = 6 units along +x, the cart's forward after the 90 degree yaw.
    EXPECT_NEAR(s.object("Cart").transform().position().x, 6, 1e-3f);
    shoot(s, {0, 10, 0});
    s.step();
    EXPECT_EQ(s.count("Barrel"), 0);
    // The untagged rock has been inside the keg since loading, over 101 steps.
    EXPECT_EQ(s.count("Keg"), 1) << "not for a projectile without the tag";
}

}  // namespace
}  // namespace wf
