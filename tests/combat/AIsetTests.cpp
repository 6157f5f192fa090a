// The enemy AI: detection, chase, wind-up and attack, flinch, giving up, footsteps.

#include "combat/AIset.h"
#include "combat/BulletStatus.h"
#include "combat/Status.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioClip.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace combat;

// An enemy arena: ground, the player and one enemy 10 units along +z from it.
struct Arena {
    // The world owns the objects the tests look up by name. One step(1) is a frame of 0.02 s, so
    // 50 steps make a second, and the step counts in the tests below are durations in that unit.
    CombatWorld s;
    std::vector<std::string> created;  // objects created, by name, in order
    std::vector<std::string> sounds;   // clips played

    // aiFields is pasted as it stands into the AIset field list, so it must be bare key and value
    // pairs such as "agrDistance": 20, with no outer braces and no leading comma; the comma is
    // added only when the text is not empty. The more entries are complete object descriptions,
    // loaded after the ground, the player and the enemy.
    explicit Arena(const std::string& aiFields = "", Vec3 enemyAt = {0, 1, 10}, bool legacy = false,
                   std::vector<std::string> more = {}) {
        s.write("anim/enemy.json", R"({"parameters": [{"name": "Run", "type": "bool"},
                {"name": "Attack", "type": "trigger"}, {"name": "Hurt", "type": "trigger"}],
                "defaultState": "Start", "states": [{"name": "Start"}, {"name": "Idle"}]})");
        for (const char* clip : {"run", "idle", "attack", "hurt"})
            s.write(
                std::string("anim/") + clip + ".json",
                R"({"length": 1, "wrapMode": "Loop", "tracks": [{"path": "", "position": [[0, [0, 0, 0]], [1, [0, 0, 0]]]}]})");
        s.write("templates/shot.json", R"({"name": "Shot", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}},
            {"type": "BulletStatus", "fields": {"damage": 10, "damageMax": 10}},
            {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
            {"type": "MoveForward", "fields": {"Speed": 10, "duration": 0.3}}]})");
        s.write("materials/stone.json", R"({"dynamicFriction": 0.8, "staticFriction": 0.8})");
        // The legacy arena swaps the Animator for an Animation holding the four clips and also
        // leaves out the "anim" field, so the enemy has no Animator to drive.
        const std::string animation =
            legacy ? R"({"type": "Animation", "fields": {"clips": ["anim/run.json", "anim/idle.json",
                        "anim/attack.json", "anim/hurt.json"], "playAutomatically": false}})"
                   : R"({"type": "Animator", "fields": {"controller": "anim/enemy.json"}})";
        const std::string ai =
            R"({"type": "AIset", "fields": {)" + std::string(legacy ? "" : R"("anim": "Orc", )") +
            R"("attackSound": "templates/sound.json", "bulletPrefab": "templates/shot.json",
                "movingAnimation": "anim/run.json", "idleAnimation": "anim/idle.json",
                "attackAnimation": "anim/attack.json", "hurtAnimation": "anim/hurt.json",
                "Surfaces": [{"Material": "materials/stone.json", "Sounds": ["audio/step.wav"]}])" +
            (aiFields.empty() ? "" : ", " + aiFields) + "}}";
        // The ground box is 1 thick and centred at y = -0.5, which puts its top at y = 0. An enemy
        // at y = 1 whose centre is 1 above its feet therefore starts out standing on it.
        std::vector<std::string> objects = {
            R"({"name": "Ground", "position": [0, -0.5, 0], "components": [
                {"type": "BoxCollider", "fields": {"size": [200, 1, 200], "material": "materials/stone.json"}}]})",
            fighter("Hero", "Player", {0, 1.1f, 0}, R"("health": 1000, "maxHealth": 1000)"),
            // The AI listed before its controller: its creation hook still sees the controller's size.
            // A thin skin keeps the controller within the ground ray's reach (half its height + 0.03).
            R"({"name": "Orc", "position": )" + vec(enemyAt) +
                R"(, "rotation": [0, 180, 0], "components": [)" + ai +
                R"(, {"type": "CharacterController", "fields": {"skinWidth": 0.01}},
                {"type": "Status", "fields": {"deathBody": "templates/death.json"}},
                {"type": "AudioSource", "fields": {"playOnAwake": false}}, )" +
                animation + "]}"};
        for (const std::string& o : more) objects.push_back(o);
        // The empty load comes first so that there is a world to hold the footstep clip and the
        // trace sink before any arena object is created. Setting the sink after the second load
        // would lose the events of that load.
        s.load({});
        s.world().assets().put<AudioClip>("audio/step.wav", AudioClip::tone(300, 0.05f, 0.5f, "step"));
        // The sink captures this, so an Arena has to stay where it was built for as long as its
        // world can send events. The tests keep it as a local variable and never copy it.
        s.world().setTraceSink([this](const Json& e) {
            if (e.value("event", "") == "create") created.push_back(e["object"].get<std::string>());
            if (e.value("event", "") == "sound") sounds.push_back(e["clip"].get<std::string>());
        });
        s.load(objects);
    }
    AIset& ai() { return s.component<AIset>("Orc"); }
    Status& status() { return s.component<Status>("Orc"); }
    Transform& orc() { return s.object("Orc").transform(); }
    Transform& hero() { return s.object("Hero").transform(); }
    // Counts creations over the whole run. Nothing is taken out of the list, so a shot that has
    // already hit or expired still counts.
    int createdCount(const std::string& name) {
        return static_cast<int>(std::count(created.begin(), created.end(), name));
    }
    void heroAt(Vec3 p) { hero().setPosition(p); }
    void step(int n = 1) { s.step(n); }
};

// The player is 10 units away, far outside the default leash of 2, so one frame leaves the enemy
// Idle. No attackPoint is given in the arena's fields, and the enemy's own transform is expected
// in its place.
TEST(AIset, StartsIdleAsAnEnemyWithItsSizeFromTheCreationHook) {
    Arena a;
    a.step();
    EXPECT_EQ(a.s.object("Orc").tag(), "Enemy");
    EXPECT_EQ(a.ai().followState, AIState::Idle);
    EXPECT_FLOAT_EQ(a.ai().distToGround, 1.0f);
    EXPECT_EQ(&*a.ai().attackPoint, &a.orc());
    EXPECT_EQ(a.s.component<Animator>("Orc").stateName(), "Idle");
}

// An enemy engages only when the player is inside both limits: 14 units passes a leash of 20 and
// the sphere of 15, 16.5 fails the sphere, and 14 fails a leash of 10. Each case builds its own
// arena, so no target carries over from the case before.
TEST(AIset, EngagesWithinItsLeashAndSphere) {
    struct Case {
        std::string fields;
        float heroDistance;
        bool chases;
    };
    const Case cases[] = {
        {"", 3, false},                          // default leash: 2 units
        {"", 1.9f, true},                        // attacks at once: within approachDistance
        {R"("agrDistance": 20)", 14, true},      // sphere of 15
        {R"("agrDistance": 20)", 16.5f, false},  // outside the sphere
        {R"("agrDistance": 10)", 14, false},     // inside the sphere, beyond the leash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields + " at " + std::to_string(c.heroDistance));
        Arena a(c.fields);
        a.heroAt({0, 1.1f, 10 - c.heroDistance});
        a.step(3);
        // Anything but Idle counts as engaged, because at 1.9 units the enemy may already be
        // Pausing to attack instead of Moving.
        EXPECT_EQ(a.ai().followState != AIState::Idle, c.chases);
        EXPECT_EQ(static_cast<bool>(a.ai().followTarget), c.chases);
    }
}

TEST(AIset, ChasesFacingThePlayerAndStopsInRangeToAttack) {
    Arena a(R"("agrDistance": 30)");
    // Off the enemy's axis on purpose: it starts out facing -z, so it has to turn as well as run.
    // The offset (6, 0.1, -10) is about 11.7 units long, and closing to 2 units at 4 units/s takes
    // about 2.4 s, inside the 3 s stepped below.
    a.heroAt({6, 1.1f, 0});
    a.step(2);
    EXPECT_EQ(a.ai().followState, AIState::Moving);
    EXPECT_TRUE(a.s.component<Animator>("Orc").getBool("Run"));
    a.step(150);
    EXPECT_EQ(a.ai().followState, AIState::Pausing);
    const Vec3 to = a.hero().position() - a.orc().position();
    EXPECT_LE(glm::length(to), 2.05f);
    EXPECT_NEAR(a.orc().position().y, 1, 0.1f) << "no gravity, no climbing";
    // The height difference is dropped before comparing directions, since the player's centre is
    // 0.1 higher than the enemy's. A dot product above 0.99 allows about 8 degrees of error.
    EXPECT_GT(glm::dot(glm::normalize(Vec3(to.x, 0, to.z)), a.orc().forward()), 0.99f);
}

TEST(AIset, AnUnhurtEnemyOnALedgeWaitsUntilHit) {
    const std::string ledge = R"({"name": "Ledge", "position": [0, 4.5, 10], "components": [
        {"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}]})";
    Arena a(R"("agrDistance": 20)", {0, 6.1f, 10}, false, {ledge});
    // The offset (0, -5, -6) is about 7.8 units long, inside both the leash and the sphere. The
    // enemy therefore gets its target but stays Idle, and a single point of damage is enough to
    // start the chase.
    a.heroAt({0, 1.1f, 4});
    a.step(30);
    EXPECT_EQ(a.ai().followState, AIState::Idle);
    EXPECT_TRUE(a.ai().followTarget);
    a.status().OnDamage(1);
    a.step(2);
    EXPECT_EQ(a.ai().followState, AIState::Moving);
}

TEST(AIset, AHeldTargetBeyondTheSphereIsChasedOnlyWhenHurt) {
    for (bool hurt : {false, true}) {
        SCOPED_TRACE(hurt);
        Arena a(R"("agrDistance": 20, "lostSight": 100)");
        a.heroAt({0, 1.1f, -7});  // 17 away: outside the sphere, within the leash
        // The target is set by hand because a search would not find a player 17 units away. The
        // lostSight of 100 keeps the chase from being dropped, and health is lowered directly, so
        // it is the missing health that counts here and not a hit.
        a.ai().followTarget = Ref<Transform>(&a.hero());
        if (hurt) a.status().health = 50;
        a.step(3);
        EXPECT_EQ(a.ai().followState, hurt ? AIState::Moving : AIState::Idle);
        // Two frames of running at 4 units/s cover 0.16 units, which the tolerance of 0.2 lets
        // through in the hurt case.
        EXPECT_NEAR(a.ai().distance, 17, 0.2f);
    }
}

TEST(AIset, GivingUpAChaseRestoresFullHealth) {
    // The leash of 50 lets the chase start at 13 units although lostSight is only 12. The first
    // frame enters Moving and the next one, still at more than 12, gives up, returns to Idle and
    // raises health from 40 to 100.
    Arena a(R"("agrDistance": 50, "lostSight": 12)");
    a.status().health = 40;
    a.heroAt({0, 1.1f, -3});  // 13 away
    a.step();
    EXPECT_EQ(a.ai().followState, AIState::Moving);
    a.step();
    EXPECT_EQ(a.ai().followState, AIState::Idle);
    EXPECT_EQ(a.status().health, 100);
}

TEST(AIset, AttacksEveryWindUpPlusRecoveryWithAnEnemyCarrier) {
    // Different values for atk and matk, so that a carrier given the wrong one would fail the
    // check for 7 below.
    Arena a(R"("atk": 7, "matk": 3)");
    a.heroAt({0, 1.1f, 8.5f});
    a.step(2);  // found, then in range: Pausing, attack starts
    EXPECT_EQ(a.ai().followState, AIState::Pausing);
    EXPECT_TRUE(a.ai().freeze);
    EXPECT_EQ(a.createdCount("Sound"), 1);
    a.step(14);  // 0.28 s of the 0.3 s wind-up
    EXPECT_EQ(a.createdCount("Shot"), 0);
    a.step(2);
    ASSERT_EQ(a.createdCount("Shot"), 1);
    // Read before the world steps again, because the shot may hit or expire and be gone by then.
    // The ASSERT above stops the test if there is no shot to look up.
    const BulletStatus& shot = a.s.component<BulletStatus>("Shot");
    EXPECT_EQ(shot.shooterTag, "Enemy");
    EXPECT_EQ(shot.playerAttack, 7);
    a.step(40);  // one more cycle of 0.8 s
    EXPECT_EQ(a.createdCount("Shot"), 2);
    EXPECT_EQ(a.createdCount("Sound"), 2);
    a.step(40);
    EXPECT_EQ(a.createdCount("Shot"), 3);
    // The attack point is aimed at the player, so the shots land.
    EXPECT_LT(a.s.component<Status>("Hero").health, 1000);
}

TEST(AIset, AFlinchDuringTheWindUpCancelsTheShotAndKnocksBack) {
    Arena a;
    a.heroAt({0, 1.1f, 8.5f});
    // The attack starts in the second frame, so the flinch lands about 0.06 s into the 0.3 s
    // wind-up.
    a.step(5);
    const Vec3 before = a.orc().position();
    a.ai().Flinch({0, 0, 1});
    EXPECT_TRUE(a.ai().cancelAttack);
    EXPECT_EQ(a.ai().followState, AIState::Moving);
    EXPECT_TRUE(approxEqual(a.ai().knock, {0, 0, 1}));  // away from the player
    // These 0.8 s are well past the moment the interrupted wind-up would have ended, so a count of
    // zero shows that the shot was dropped and not merely delayed.
    a.step(40);
    EXPECT_EQ(a.createdCount("Shot"), 0) << "the wound-up shot is not fired";
    const Vec3 pushed = a.orc().position() - before;
    EXPECT_GT(pushed.z, 1.0f);
}

TEST(AIset, AStableEnemyIgnoresFlinchesButNotDamage) {
    Arena a(R"("stability": true)");
    a.s.write("templates/blade.json", R"({"name": "Blade", "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true}},
        {"type": "BulletStatus", "fields": {"damage": 10, "damageMax": 10, "flinch": true}}]})");
    a.step();
    // Spawned on the enemy's own position so the trigger overlaps it at once. The blade asks for a
    // flinch, yet only the 10 damage gets through: health falls to 90 while the state and the
    // attack flags stay as they were.
    a.s.spawn("templates/blade.json", a.orc().position());
    a.step(2);
    EXPECT_EQ(a.status().health, 90);
    EXPECT_FALSE(a.ai().flinch);
    EXPECT_FALSE(a.ai().cancelAttack);
    EXPECT_EQ(a.ai().followState, AIState::Idle);
}

TEST(AIset, AFlinchingPlayerCarrierThrowsItIntoTheChase) {
    Arena a(R"("agrDistance": 20)");
    a.s.write("templates/blade.json", R"({"name": "Blade", "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true}},
        {"type": "BulletStatus", "fields": {"damage": 10, "damageMax": 10, "flinch": true}}]})");
    a.heroAt({0, 1.1f, 7});
    a.step(2);
    a.ai().freeze = true;  // held in place, so only the knock-back moves it
    const Vec3 before = a.orc().position();
    a.s.spawn("templates/blade.json", a.orc().position());
    a.step();
    EXPECT_TRUE(a.ai().flinch);
    EXPECT_EQ(a.ai().followState, AIState::Moving);
    EXPECT_EQ(a.status().health, 90);
    // With the frame before it this makes 0.22 s, just past the 0.2 s knock-back, so the flag is
    // down again. The distance tolerance of 0.13 is a little over one frame of push, 6 * 0.02 =
    // 0.12.
    a.step(10);
    EXPECT_FALSE(a.ai().flinch);
    // Pushed away from the player at 6 units/s for 0.2 s.
    EXPECT_NEAR(a.orc().position().z - before.z, 1.2f, 0.13f);
}

TEST(AIset, AFlinchWithNoTargetPushesStraightBack) {
    Arena a;
    a.heroAt({0, 1.1f, -20});
    a.step();
    // The direction passed in is zero and the player is 30 units away, so there is nobody to be
    // pushed away from. The knock then falls back on the enemy's own facing, and without a target
    // it remains Idle instead of entering the chase.
    a.ai().Flinch({});
    EXPECT_TRUE(a.ai().cancelAttack);
    EXPECT_TRUE(approxEqual(a.ai().knock, -a.orc().forward()));
    a.step();
    EXPECT_EQ(a.ai().followState, AIState::Idle);
}

TEST(AIset, FootstepsSoundOncePerTimeoutOfGroundedChasing) {
    Arena a(R"("agrDistance": 40, "AudioTimeout": 0.5)");
    a.heroAt({0, 1.1f, -4});  // 14 away: about 3 s of chasing at 4 units/s
    // One second of chasing with a timeout of 0.5 s allows one or two footsteps, depending on the
    // frame in which the first one falls.
    a.step(50);
    EXPECT_TRUE(a.ai().grounded) << a.orc().position().y << " " << a.ai().distToGround;
    EXPECT_EQ(a.ai().followState, AIState::Moving);
    const std::size_t chased = a.sounds.size();
    EXPECT_GE(chased, 1u);
    EXPECT_LE(chased, 2u);
    a.step(150);  // the chase ends in attacks: no more steps
    EXPECT_EQ(a.ai().followState, AIState::Pausing);
    const std::size_t after = a.sounds.size();
    a.step(100);
    EXPECT_EQ(a.sounds.size(), after);
    // Attacks have begun by now, and their sound objects add nothing to this list, so the footstep
    // clip is the only entry expected.
    for (const std::string& clip : a.sounds) EXPECT_EQ(clip, "audio/step.wav");
}

TEST(AIset, WithoutAnAnimatorItPlaysNamedClips) {
    Arena a(R"("agrDistance": 30)", {0, 1, 10}, true);
    a.step();
    Animation& clips = a.s.component<Animation>("Orc");
    EXPECT_TRUE(clips.isPlaying("idle"));
    a.heroAt({0, 1.1f, 4});
    // In 0.3 s the enemy covers at most 1.2 of the 6 units to the player, so it is still running
    // when the clip is checked. The hurt clip is checked without another step, so Flinch has to
    // start it within the call.
    a.step(15);
    EXPECT_TRUE(clips.isPlaying("run"));
    a.ai().Flinch({});
    EXPECT_TRUE(clips.isPlaying("hurt"));
}

TEST(AIset, FindClosestPicksTheNearestPlayer) {
    // From the enemy at z = 10, Twin is 3 units away, the player 10 and Far 20. The nearest is
    // neither first nor last in the load order, so taking the first or last match would fail. Twin
    // has only its tag, which is enough to be found.
    Arena a("", {0, 1, 10}, false,
            {R"({"name": "Twin", "tag": "Player", "position": [0, 1, 7]})",
             R"({"name": "Far", "tag": "Player", "position": [0, 1, 30]})"});
    a.step();
    EXPECT_EQ(a.ai().FindClosest()->name(), "Twin");
}

}  // namespace
}  // namespace wf
