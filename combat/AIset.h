#pragma once
// Enemy AI. Each frame it looks for the player in a sphere around itself,
// decides from distances, its own health and the height difference whether to
// stand, chase or attack, moves with its character controller, turns to face
// the player on the horizontal plane, and attacks by cloning its damage
// carrier at its attack point after a wind-up. A flinching hit knocks it back
// for 0.2 s and throws it into the chase. Footsteps follow the player's
// footstep rule. It animates through `anim` when set, otherwise through the
// legacy Animation component and the four clips.

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "player/Surface.h"

#include <cstdint>
#include <vector>

namespace wf {

/// The enemy's follow state; stored as a 32-bit integer.
enum class AIState : std::int32_t {
    Moving = 0,   ///< chasing
    Pausing = 1,  ///< in attack range, attacking
    Escape = 2,   ///< no behaviour; nothing enters it
    Idle = 3,
};

class AIset final : public Component {
public:
    Ref<Animator> anim;           ///< when set, animation goes through its parameters
    Ref<Transform> followTarget;  ///< runtime: the current target, a collider's transform tagged "Player"
    float approachDistance = 2;   ///< attack range, units
    float agrDistance = 2;        ///< the target is dropped beyond this straight-line distance
    float detectRange = 15;       ///< search sphere radius; also the idle engage distance
    float lostSight = 100;        ///< a chase is given up at this distance or beyond
    float speed = 4;              ///< chase speed, units/s
    Asset<Template> attackSound;  ///< sound object cloned at each attack's start; must be set
    Asset<AnimationClip> movingAnimation;  ///< legacy run clip
    Asset<AnimationClip> idleAnimation;    ///< legacy idle clip
    Asset<AnimationClip> attackAnimation;  ///< legacy attack clip
    Asset<AnimationClip> hurtAnimation;    ///< legacy hurt clip
    int knockSTR = 6;                      ///< knock-back speed, units/s
    bool flinch = false;                   ///< runtime: knock-back active
    bool stability = false;                ///< ignores Flinch
    bool freeze = false;                   ///< runtime: an attack runs; the frame logic pauses
    Asset<Template> bulletPrefab;          ///< the enemy's damage carrier; must be set
    Ref<Transform> attackPoint;            ///< where carriers are cloned; own transform when unset
    float attackCast = 0.3f;               ///< seconds of wind-up before the shot
    float attackDelay = 0.5f;              ///< seconds of recovery after the shot
    AIState followState = AIState::Idle;   ///< runtime: current state (Idle from the start hook)
    float distance = 0;                    ///< runtime: last horizontal distance measured idle or pausing
    int atk = 0;                           ///< strength handed to the carrier
    int matk = 0;                          ///< magic attack handed to the carrier
    Vec3 knock{0, 0, 0};                   ///< runtime: knock-back direction
    bool cancelAttack = false;             ///< runtime: set by Flinch; a pending shot is not fired
    bool grounded = false;                 ///< runtime: ground found below this frame
    float distToGround = 0;  ///< half the height of the enemy's collider, from the creation hook
    bool freez2 = false;     ///< not read
    Ref<Collider> col;       ///< not read
    Asset<PhysicMaterial> CurrentMaterial;  ///< runtime: material of the ground below
    std::vector<Surface> Surfaces;          ///< footstep sound sets by ground material
    float AudioTimeout = 0.5f;              ///< seconds between footsteps while chasing
    float _audioTimeout = 0;                ///< runtime: grounded chase time toward the next step

    /// distToGround from the collider's bounds.
    void awake() override;
    /// Tag "Enemy", the attack point, Idle and the initial animation.
    void start() override;
    void update() override;

    /// Target search: a sphere of detectRange, then the agrDistance leash.
    void CheckTarget();
    /// The target's position at this enemy's height.
    Vec3 GetDestination() const;
    /// Hurt reaction to a flinching hit; `direction` is not used (the knock-back points away from the
    /// target).
    void Flinch(Vec3 direction);
    /// Wind-up, shot and recovery of one attack.
    Routine Attack();
    /// Sets flinch, waits 0.2 s, clears it.
    Routine KnockBack();
    /// After an attack: attack again, chase, or stand.
    void CheckDistance();
    /// One footstep by the ground below.
    void PlaySound();
    /// The nearest object tagged "Player" by squared distance (first of equals); empty when none.
    Ref<GameObject> FindClosest() const;

private:
    void chaseStep(float dt);
    /// Turns about the vertical only, to face the target at this enemy's height.
    void flatTurn();
    void animRun();
    void animStand();
    void animAttack();
    void animHurt();
    void animInitial();

    std::vector<Collider*> found_;  // search results, reused so the search allocates nothing
};

}  // namespace wf
