/*
 * Drives an enemy that notices a player, chases it, stops to shoot and repeats, with update() as a
 * state machine stepped once a frame. A frame first picks or drops followTarget and probes the
 * ground; after that flinch or freeze can end it before the state switch runs. The Attack and
 * KnockBack routines hold those two flags across their waits, which is how work spread over
 * several frames keeps the chase code still. distToGround has to be measured in awake() before the
 * ground probe means anything. Animation goes through anim when it is set, otherwise through
 * legacy clips.
 */
#include "combat/AIset.h"

#include "combat/BulletStatus.h"
#include "combat/Status.h"
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"

#include <cmath>
#include <limits>

namespace wf {

namespace {

constexpr float kFade = 0.2f;  // seconds of every legacy cross-fade

// Height is ignored: from (0, 0, 0) to (3, 9, 4) the result is 5.
float horizontalDistance(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

// The material a collider uses: its own asset, or the one every collider without one shares.
Asset<PhysicMaterial> materialOf(const Collider& collider) {
    // The shared fallback is built once, from the first collider that arrives without a material,
    // and lives until the program ends.
    if (collider.material) return collider.material;
    static const auto fallback = std::make_shared<const PhysicMaterial>(collider.physicMaterial());
    return Asset<PhysicMaterial>(fallback, "");
}

}  // namespace

void AIset::awake() {
    // Half the collider's height, measured once here; a later change of size is not followed.
    Vec3 min, max;
    getComponent<Collider>()->bounds(min, max);
    distToGround = (max.y - min.y) / 2;
}

void AIset::start() {
    gameObject().setTag("Enemy");
    if (!attackPoint) attackPoint = Ref<Transform>(&transform());
    followState = AIState::Idle;
    animInitial();
}

void AIset::update() {
    const float dt = time().deltaTime;
    CheckTarget();

    // The ray reaches 0.03 past half the height: a collider 2 tall, with its centre at the
    // transform, is probed 1.03 down.
    if (const auto hit =
            physicsOf(world()).raycast(transform().position(), vec3::down, distToGround + 0.03f)) {
        CurrentMaterial = materialOf(*hit->collider);
        grounded = true;
    } else {
        grounded = false;
    }

    // Tested before freeze, so a hit pushes the enemy even in the middle of an attack. With
    // knockSTR at 5, the 0.2 s of KnockBack move it about 1 unit.
    if (flinch) {
        getComponent<CharacterController>()->move(knock * static_cast<float>(knockSTR) * dt);
        return;
    }
    // Past this line followTarget is set, which the states below and GetDestination() rely on.
    if (freeze || !followTarget) return;

    switch (followState) {
        case AIState::Idle: {
            distance = horizontalDistance(transform().position(), GetDestination());
            const Status& status = *getComponent<Status>();
            // Being hurt overrides both the range and the height test: at 90 of 100 health the
            // chase starts even beyond detectRange, while an unhurt enemy ignores a player 5 units
            // above it.
            const bool hurt = status.health < status.maxHealth;
            if (distance >= detectRange && !hurt) return;
            const float climb = std::abs(followTarget->position().y - transform().position().y);
            if (distance < detectRange && !hurt && climb > 4) return;
            followState = AIState::Moving;
            animRun();
            break;
        }
        case AIState::Moving: {
            // Full distance, height included, unlike the flat one used in Idle and Pausing.
            const float d = glm::distance(followTarget->position(), transform().position());
            if (d <= approachDistance) {
                followState = AIState::Pausing;
                animStand();
                startRoutine(Attack());
            } else if (d < lostSight) {
                chaseStep(dt);
            } else {
                // Gave up: the next chase starts from full health.
                Status& status = *getComponent<Status>();
                // Without this, Idle would still see a hurt enemy and start the chase again on its
                // next pass.
                status.health = status.maxHealth;
                followState = AIState::Idle;
                animStand();
            }
            break;
        }
        case AIState::Pausing:
            flatTurn();
            distance = horizontalDistance(transform().position(), GetDestination());
            if (distance > approachDistance) {
                followState = AIState::Moving;
                animRun();
            }
            break;
        case AIState::Escape:
            break;
    }
}

// Runs even while the enemy is frozen or flinching, so the target can change or vanish during an
// attack. With no target d is 0, which leaves the leash test below with nothing to drop.
void AIset::CheckTarget() {
    if (!followTarget) {
        animStand();
        followState = AIState::Idle;
    }
    physicsOf(world()).overlapSphere(transform().position(), detectRange, found_);
    // The last player collider found wins.
    for (Collider* c : found_)
        if (c->gameObject().compareTag("Player")) followTarget = Ref<Transform>(&c->transform());
    const float d = followTarget ? glm::distance(followTarget->position(), transform().position()) : 0;
    if (d > agrDistance) {
        followTarget = Ref<Transform>();
        followState = AIState::Idle;
    }
}

Vec3 AIset::GetDestination() const {
    const Vec3 target = followTarget->position();
    return {target.x, transform().position().y, target.z};
}

void AIset::chaseStep(float dt) {
    // Taken before flatTurn(), so each step follows the facing left by the previous frame and the
    // turn takes effect on the next one.
    const Vec3 forward = transform().forward();
    // The timer stands still in the air. With AudioTimeout at 0.5, a running enemy sounds about
    // two steps a second.
    if (grounded) _audioTimeout += dt;
    if (_audioTimeout > AudioTimeout) {
        _audioTimeout = 0;
        PlaySound();
    }
    getComponent<CharacterController>()->move(forward * speed * dt);
    flatTurn();
}

// GetDestination() puts the target at the enemy's own height, so this turns about the vertical
// axis without tilting. Needs a followTarget.
void AIset::flatTurn() {
    const Vec3 to = GetDestination() - transform().position();
    // Standing on the target's spot leaves the facing as it is.
    if (glm::dot(to, to) < 1e-10f) return;
    transform().setRotation(lookRotation(to));
}

void AIset::Flinch(Vec3 /*direction*/) {
    if (stability) return;
    cancelAttack = true;
    // Hit from beyond the leash there is no target to face: the push goes straight back.
    if (followTarget) flatTurn();
    // After the turn above, backwards means away from the target.
    knock = -transform().forward();
    startRoutine(KnockBack());
    animHurt();
    followState = AIState::Moving;
}

Routine AIset::KnockBack() {
    // A later hit turns the push; the first routine to end stops it.
    flinch = true;
    co_await WaitForSeconds{0.2f};
    flinch = false;
}

// One shot: wind-up, launch, recovery, then CheckDistance(), which may start the next. freeze
// spans the waits, so update() doesn't chase or begin a second attack meanwhile.
Routine AIset::Attack() {
    cancelAttack = false;
    if (flinch) co_return;
    freeze = true;
    world().instantiate(*attackSound, transform().position(), transform().rotation());
    animAttack();

    co_await WaitForSeconds{attackCast};
    if (flinch) {
        freeze = false;
        co_return;
    }
    if (followTarget) attackPoint->lookAt(followTarget->position());
    // A hit early in the wind-up is over by now, so flinch alone would miss it: with attackCast at
    // 0.5 and a hit at 0.1, flinch clears near 0.3 but cancelAttack still holds back the shot.
    if (!cancelAttack) {
        GameObject& carrier =
            world().instantiate(*bulletPrefab, attackPoint->position(), attackPoint->rotation());
        carrier.getComponent<BulletStatus>()->Setting(atk, matk, "Enemy");
    }

    co_await WaitForSeconds{attackDelay};
    // Lifted before CheckDistance(), since a follow-up Attack() sets it again for itself.
    freeze = false;
    animRun();
    CheckDistance();
}

void AIset::CheckDistance() {
    if (!followTarget) {
        animStand();
        followState = AIState::Idle;
        return;
    }
    if (glm::distance(followTarget->position(), transform().position()) > approachDistance) {
        followState = AIState::Moving;
        animRun();
    } else {
        flatTurn();
        startRoutine(Attack());
    }
}

void AIset::PlaySound() {
    // CurrentMaterial is set together with grounded, so this test also guards the dereference
    // below.
    if (!grounded) return;
    playFootstep(Surfaces, *CurrentMaterial, *getComponent<AudioSource>());
}

// Compares squared distances, which order the same without a square root. Equal distances keep the
// first found; with no player the result is empty.
Ref<GameObject> AIset::FindClosest() const {
    Ref<GameObject> closest;
    float best = std::numeric_limits<float>::infinity();
    const Vec3 here = transform().position();
    for (GameObject* o : world().findAllWithTag("Player")) {
        const Vec3 d = o->transform().position() - here;
        const float sq = glm::dot(d, d);
        if (sq < best) {
            best = sq;
            closest = Ref<GameObject>(o);
        }
    }
    return closest;
}

// The animation actions, through the animator when there is one, else through named clips.

void AIset::animRun() {
    if (anim)
        anim->setBool("Run", true);
    else
        getComponent<Animation>()->crossFade(movingAnimation->name, kFade);
}

void AIset::animStand() {
    if (anim)
        anim->setBool("Run", false);
    else
        getComponent<Animation>()->crossFade(idleAnimation->name, kFade);
}

void AIset::animAttack() {
    if (anim)
        anim->setTrigger("Attack");
    else
        getComponent<Animation>()->play(attackAnimation->name);
}

void AIset::animHurt() {
    if (anim) {
        anim->setTrigger("Hurt");
        // Flinch() leaves the enemy in Moving, so the run has to follow the hurt animation.
        anim->setBool("Run", true);
    } else {
        Ref<Animation> legacy = getComponent<Animation>();
        legacy->playQueued(hurtAnimation->name, QueueMode::PlayNow);
        legacy->crossFade(movingAnimation->name, kFade);
    }
}

void AIset::animInitial() {
    if (anim)
        anim->play("Idle");
    else
        getComponent<Animation>()->play(idleAnimation->name);
}

namespace {

const EnumRegistration<AIState> kAIState("AIState",
                                         {{"Moving", 0}, {"Pausing", 1}, {"Escape", 2}, {"Idle", 3}});

const Registration<AIset> kAIset("AIset", [](auto& t) {
    WF_FIELDS(t, anim);
    WF_STATE(t, followTarget);
    WF_FIELDS(t, approachDistance, agrDistance, detectRange, lostSight, speed, attackSound, movingAnimation,
              idleAnimation, attackAnimation, hurtAnimation, knockSTR);
    WF_STATE(t, flinch);
    WF_FIELDS(t, stability);
    WF_STATE(t, freeze);
    WF_FIELDS(t, bulletPrefab, attackPoint, attackCast, attackDelay);
    WF_STATE(t, followState, distance);
    WF_FIELDS(t, atk, matk);
    WF_STATE(t, knock, cancelAttack, grounded, distToGround, freez2);
    WF_FIELDS(t, col);
    WF_STATE(t, CurrentMaterial);
    WF_FIELDS(t, Surfaces, AudioTimeout);
    WF_STATE(t, _audioTimeout);
    WF_OPS(t, CheckTarget, Flinch, Attack, KnockBack, CheckDistance, PlaySound);
});

}  // namespace

}  // namespace wf
