/*
 * Checks how the player reacts to an enemy hit that carries a flinch. A shot spawned just in front
 * of the player is left to touch it during a step; the tests then read the damage from Status, the
 * push from AttackTriggerAndroid and the position, and the pose from the Animator. Damage must
 * arrive with or without the reaction component, while the push needs both that component and a
 * flinching shot. One test calls Flinch directly to pin down its timing.
 */
#include "combat/AttackTriggerAndroid.h"
#include "combat/Status.h"
#include "player/CharacterMotor.h"
#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace combat;

struct HurtScene {
    CombatWorld s;

    explicit HurtScene(bool hurtReaction, bool flinch) {
        // The transition from any state has a duration of 0, so one step after the hit the
        // Animator can already report Hurt.
        s.write("anim/hurt.json", R"({"parameters": [{"name": "Hurt", "type": "trigger"}],
                                       "states": [{"name": "Idle"}, {"name": "Hurt"}],
                                       "anyStateTransitions": [{"to": "Hurt", "duration": 0,
                                                        "conditions": [{"parameter": "Hurt", "mode": "If"}]}]})");
        s.write("templates/shot.json", std::string(R"({"name": "Shot", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}},
            {"type": "BulletStatus", "fields": {"damage": 5, "damageMax": 5, "shooterTag": "Enemy",
                                                "flinch": )") +
                                           (flinch ? "true" : "false") + "}}]}");
        const std::string more =
            R"({"type": "CharacterMotor"}, {"type": "Animator", "fields": {"controller": "anim/hurt.json"}})" +
            std::string(hurtReaction ? R"(, {"type": "AttackTriggerAndroid", "fields": {"animator": "Hero"}})"
                                     : "");
        s.load({ground(), fighter("Hero", "Player", {0, 1.1f, 0}, "", more)});
        // A few frames let the player settle on the ground, so that later movement can be put down
        // to the hit.
        s.step(5);
    }
    Vec3 at() { return s.object("Hero").transform().position(); }
};

TEST(AttackTriggerAndroid, AFlinchingHitFromTheFrontPushesThePlayerStraightBack) {
    HurtScene h(true, true);
    CharacterMotor& motor = h.s.component<CharacterMotor>("Hero");
    // Switched off beforehand so that the check after the hit proves the flinch gives control
    // back.
    motor.canControl = false;
    const Vec3 start = h.at();
    // The shot comes from +z, so the push is toward −z.
    h.s.spawn("templates/shot.json", start + Vec3{0, 0, 0.6f});
    h.s.step();
    AttackTriggerAndroid& hurt = h.s.component<AttackTriggerAndroid>("Hero");
    EXPECT_TRUE(hurt.flinch);
    EXPECT_TRUE(approxEqual(hurt.knock, {0, 0, -1}));
    EXPECT_TRUE(motor.canControl);
    EXPECT_EQ(h.s.component<Animator>("Hero").stateName(), "Hurt");
    EXPECT_EQ(h.s.component<Status>("Hero").health, 95);
    h.s.step(20);
    EXPECT_FALSE(hurt.flinch);
    const Vec3 moved = h.at() - start;
    // About 1.2 units: 6 units/s for 0.2 s, give or take a frame.
    EXPECT_NEAR(moved.z, -1.2f, 0.13f);
    EXPECT_NEAR(moved.x, 0, 1e-3f);
}

TEST(AttackTriggerAndroid, NoFlinchNoPushAndNoReactionStillDamage) {
    struct Case {
        bool hurtReaction, flinch;
    };
    // Each case lacks one half of what a push needs: first the flinch on the shot, then the
    // component that reacts to it. Health must drop to 95 in both.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(std::to_string(c.hurtReaction) + std::to_string(c.flinch));
        HurtScene h(c.hurtReaction, c.flinch);
        const Vec3 start = h.at();
        h.s.spawn("templates/shot.json", start + Vec3{0, 0, 0.6f});
        h.s.step(20);
        EXPECT_EQ(h.s.component<Status>("Hero").health, 95);
        EXPECT_EQ(h.s.count("Shot"), 0);
        EXPECT_NEAR(glm::distance(h.at(), start), 0, 0.02f);
        EXPECT_EQ(h.s.component<Animator>("Hero").stateName(), "Idle");
    }
}

TEST(AttackTriggerAndroid, ASecondHitTurnsThePushButDoesNotLengthenIt) {
    HurtScene h(true, true);
    AttackTriggerAndroid& hurt = h.s.component<AttackTriggerAndroid>("Hero");
    hurt.Flinch({0, 0, 1});
    h.s.step(5);
    hurt.Flinch({1, 0, 0});
    EXPECT_TRUE(approxEqual(hurt.knock, {1, 0, 0}));
    // Five frames before the second hit and five after it make 0.2 s in all. Had the second call
    // restarted the timer, the flinch would run on to 0.3 s and the check below would fail.
    h.s.step(5);  // 0.2 s after the first hit
    EXPECT_FALSE(hurt.flinch);
}

}  // namespace
}  // namespace wf
