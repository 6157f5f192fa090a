#pragma once
// Moves the object's character controller like a walking, jumping body.
// Other components only state what they want (a move direction, whether the
// jump input is held, whether the player may steer); the motor turns that
// into velocity with limited acceleration, gravity, a capped fall speed,
// jumps with extra height while the input is held, sliding down ground that
// is too steep, and riding moving platforms. It tells its own object
// "OnJump", "OnFall" and "OnLand" (no receiver needed) and
// "OnExternalVelocity" after SetVelocity (a receiver expected).

#include "engine/core/Core.h"
#include "engine/physics/CharacterController.h"

namespace wf {

/// What happens to a platform's velocity when the character leaves it.
enum class MovementTransferOnJump {
    None = 0,           ///< dropped
    InitTransfer = 1,   ///< added once at take-off or fall
    PermaTransfer = 2,  ///< added at take-off or fall and kept in the desired velocity in the air
    PermaLocked = 3,    ///< the character keeps moving with the platform in the air
};

struct CharacterMotorMovement {
    float maxForwardSpeed = 10;    ///< units/s for input straight ahead
    float maxSidewaysSpeed = 10;   ///< units/s for input straight sideways
    float maxBackwardsSpeed = 10;  ///< units/s for input straight back
    /// Speed factor over the angle of the motion above the horizontal, in degrees.
    AnimationCurve slopeSpeedMultiplier = defaultSlopeSpeedMultiplier();
    float maxGroundAcceleration = 30;  ///< units/s², velocity change limit on the ground
    float maxAirAcceleration = 20;     ///< units/s², velocity change limit in the air
    float gravity = 10;                ///< units/s², downward
    float maxFallSpeed = 20;           ///< units/s, fastest fall

    int collisionFlags = CollidedNone;  ///< runtime: CollisionFlags bits of the last move
    Vec3 velocity{0, 0, 0};             ///< runtime: current velocity, units/s
    Vec3 frameVelocity{0, 0, 0};        ///< runtime: platform velocity inherited at take-off
    Vec3 hitPoint{0, 0, 0};             ///< runtime: contact point of the last ground hit
    /// Runtime: hitPoint of the move before; far away at first so the first contact counts as new.
    Vec3 lastHitPoint{std::numeric_limits<float>::infinity(), 0, 0};

    /// Full speed downhill, easing to 0 at a vertical climb: keys (−90, 1), (0, 1), (90, 0), flat.
    static AnimationCurve defaultSlopeSpeedMultiplier();
};

struct CharacterMotorJumping {
    bool enabled = true;           ///< jumping is allowed
    float baseHeight = 1.0f;       ///< units, height of a tapped jump
    float extraHeight = 4.1f;      ///< units added while the jump input stays held
    float perpAmount = 0;          ///< 0…1, lean of a jump from straight up toward the ground normal
    float steepPerpAmount = 0.5f;  ///< the same on ground that is too steep

    bool jumping = false;             ///< runtime: from take-off to landing
    bool holdingJumpButton = false;   ///< runtime: the input has been held since take-off
    float lastStartTime = 0;          ///< runtime: game time of the last take-off, seconds
    float lastButtonDownTime = -100;  ///< runtime: game time of the press; −100 while not pressed
    Vec3 jumpDir{0, 1, 0};            ///< runtime: direction of the current jump
};

struct CharacterMotorMovingPlatform {
    bool enabled = true;  ///< platform riding is on
    MovementTransferOnJump movementTransfer = MovementTransferOnJump::PermaTransfer;

    Ref<GameObject> hitPlatform;            ///< runtime: what the last move stood on
    Ref<GameObject> activePlatform;         ///< runtime: the platform being ridden
    Vec3 activeLocalPoint{0, 0, 0};         ///< runtime: foot point in the platform's local space
    Vec3 activeGlobalPoint{0, 0, 0};        ///< runtime: the same point in world space
    Quat activeLocalRotation = kIdentity;   ///< runtime: rotation relative to the platform
    Quat activeGlobalRotation = kIdentity;  ///< runtime: rotation in world space
    Mat4 lastMatrix{0};                     ///< runtime: platform's local-to-world matrix at the last tick
    Vec3 platformVelocity{0, 0, 0};         ///< runtime: platform velocity at the foot point, units/s
    bool newPlatform = false;               ///< runtime: entered since the last physics tick
};

struct CharacterMotorSliding {
    bool enabled = true;        ///< sliding on steep ground is on (read by IsSliding)
    float slidingSpeed = 15;    ///< units/s
    float sidewaysControl = 1;  ///< share of sideways input kept while sliding
    float speedControl = 0.4f;  ///< share of input along the slide kept while sliding
};

class CharacterMotor : public Component {
public:
    // Messages it receives, by name from other components.
    static constexpr const char* kSetNewMoveSpeed = "SetNewMoveSpeed";  ///< float
    static constexpr const char* kSetNewHeight = "SetNewHeight";        ///< float
    static constexpr const char* kSetControllable = "SetControllable";  ///< bool
    static constexpr const char* kSetVelocity = "SetVelocity";          ///< Vec3
    // Messages it sends to the components of its own object (no argument).
    static constexpr const char* kOnJump = "OnJump";
    static constexpr const char* kOnFall = "OnFall";
    static constexpr const char* kOnLand = "OnLand";
    static constexpr const char* kOnExternalVelocity = "OnExternalVelocity";  ///< a receiver is required

    bool canControl = true;      ///< input is obeyed; false forces a zero move direction and no jump
    bool useFixedUpdate = true;  ///< step in the physics tick; false: in the frame tick
    Vec3 inputMoveDirection{0, 0,
                            0};  ///< runtime: desired direction, world space; length 0…1 scales the speed
    bool inputJump = false;      ///< runtime: the jump input is held
    CharacterMotorMovement movement;
    CharacterMotorJumping jumping;
    CharacterMotorMovingPlatform movingPlatform;
    CharacterMotorSliding sliding;
    bool grounded = true;                 ///< runtime: standing on walkable ground
    Vec3 groundNormal{0, 0, 0};           ///< runtime: normal of the ground touched in the last move
    Vec3 lastGroundNormal{0, 0, 0};       ///< runtime: groundNormal of the move before
    Ref<Transform> tr;                    ///< runtime: own transform, from the creation hook
    Ref<CharacterController> controller;  ///< runtime: own controller, from the creation hook

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onControllerColliderHit(const ControllerColliderHit& hit) override;

    /// Multiplies the three maximum speeds (repeated calls compound) and logs "e".
    virtual void SetNewMoveSpeed(float speedMultiplier);
    /// Sets both baseHeight and extraHeight.
    virtual void SetNewHeight(float newHeight);
    /// The velocity's vertical part after gravity, the held-jump lift, the fall cap and take-off.
    virtual Vec3 ApplyGravityAndJumping(Vec3 velocity);
    /// units/s²: the ground or the air limit.
    virtual float GetMaxAcceleration(bool grounded);
    /// units/s: take-off speed that reaches targetJumpHeight, √(2 h g).
    virtual float CalculateJumpVerticalSpeed(float targetJumpHeight);
    virtual bool IsJumping();
    /// Grounded on ground too steep for the controller, with sliding enabled.
    virtual bool IsSliding();
    /// The last move touched something above the capsule.
    virtual bool IsTouchingCeiling();
    virtual bool IsGrounded();
    /// The ground normal is steeper than the controller's slope limit.
    virtual bool TooSteep();
    virtual Vec3 GetDirection();
    virtual void SetControllable(bool controllable);
    /// units/s for a local-space direction: an ellipse of the forward, sideways and backward limits.
    virtual float MaxSpeedInDirection(Vec3 desiredMovementDirection);
    /// Replaces the velocity (leaving the ground) and tells the object "OnExternalVelocity".
    virtual void SetVelocity(Vec3 velocity);

protected:
    /// The motor step: steer, gravity and jumps, ride, move, then the ground state.
    void UpdateFunction();
    Vec3 ApplyInputVelocityChange(Vec3 velocity);
    bool MoveWithPlatform();
    bool IsGroundedTest();
    Vec3 GetDesiredHorizontalVelocity();
    Vec3 AdjustGroundVelocityToNormal(Vec3 hVelocity, Vec3 groundNormal);
    Routine SubtractNewPlatformVelocity();

private:
    /// Game time as the running tick sees it: the physics clock inside physics ticks.
    float now() const;
    bool transfersPlatformVelocity() const;
};

}  // namespace wf
