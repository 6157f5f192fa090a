/*
 * Moves a character controller from a wished direction, with gravity, jumps, slope sliding and
 * riding on platforms. Each step derives a new velocity from the last one, moves the controller by
 * it, and then rebuilds the stored velocity from the distance really covered. Ground is known only
 * through the collision callback, which fills groundNormal during the move; comparing that with
 * the grounded flag afterwards detects landing and falling. Platform velocity is measured in the
 * physics tick, whichever tick runs the step itself.
 */
#include "player/CharacterMotor.h"

#include <algorithm>
#include <cmath>

namespace wf {

namespace {

bool isZero(const Vec3& v) {
    return approxEqual(v, vec3::zero);
}

Vec3 horizontal(const Vec3& v) {
    return {v.x, 0, v.z};
}

Vec3 applyToPoint(const Mat4& m, const Vec3& p) {
    return Vec3(m * Vec4(p, 1));
}

// The part of v that lies along onto: (3, 0, 4) onto (2, 0, 0) gives 6 / 4 = 1.5 times onto, so
// (3, 0, 0). A nearly zero onto has no direction and gives zero instead of a division by zero.
Vec3 project(const Vec3& v, const Vec3& onto) {
    const float len2 = glm::dot(onto, onto);
    return len2 < 1e-12f ? vec3::zero : onto * (glm::dot(v, onto) / len2);
}

// Turns a toward b by the share t of the angle between them, blending the lengths.
Vec3 slerpDirection(const Vec3& a, const Vec3& b, float t) {
    t = clamp01(t);
    const float la = glm::length(a), lb = glm::length(b);
    // A vector of almost no length has no direction to turn, so the two are blended in a straight
    // line.
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    const Vec3 ua = a / la, ub = b / lb;
    // Rounding can push the dot product of two unit vectors just past 1, where acos is not a
    // number; hence the clamp.
    const float angle = std::acos(std::clamp(glm::dot(ua, ub), -1.0f, 1.0f));
    const float length = la + (lb - la) * t;
    if (angle < 1e-6f) return ua * length;
    Vec3 axis = glm::cross(ua, ub);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: any perpendicular axis will do.
        axis = glm::cross(ua, std::abs(ua.x) < 0.9f ? vec3::right : vec3::up);
    }
    // The angle grows evenly with t: from straight up toward a normal tilted by 40°, t = 0.5 gives
    // a direction tilted by 20°.
    const Vec3 turned = glm::angleAxis(angle * t, glm::normalize(axis)) * ua;
    return turned * length;
}

}  // namespace

// The curve runs over the slope angle of the motion in degrees: full speed downhill and on the
// flat, dropping to nothing for motion straight up.
AnimationCurve CharacterMotorMovement::defaultSlopeSpeedMultiplier() {
    AnimationCurve curve;
    curve.keys = {{-90, 1, 0, 0}, {0, 1, 0, 0}, {90, 0, 0, 0}};
    return curve;
}

// The step uses the controller without a check, so a CharacterController has to sit on the same
// object.
void CharacterMotor::awake() {
    controller = getComponent<CharacterController>();
    tr = transform();
}

void CharacterMotor::fixedUpdate() {
    if (movingPlatform.enabled) {
        if (movingPlatform.activePlatform) {
            const Mat4 matrix = movingPlatform.activePlatform->transform().localToWorldMatrix();
            // A platform entered this tick has no previous matrix worth comparing with.
            if (!movingPlatform.newPlatform) {
                // The same local point is put through both matrices, so a platform that only turns
                // also yields a velocity, larger the farther the character stands from its pivot.
                // A point that moved 0.1 units in a tick of 0.02 s gives 5 units/s.
                const Vec3 now = applyToPoint(matrix, movingPlatform.activeLocalPoint);
                const Vec3 before = applyToPoint(movingPlatform.lastMatrix, movingPlatform.activeLocalPoint);
                movingPlatform.platformVelocity = (now - before) / time().deltaTime;
            }
            // Stored on the first tick too, so that the second tick has a matrix to compare with.
            movingPlatform.lastMatrix = matrix;
            movingPlatform.newPlatform = false;
        } else {
            movingPlatform.platformVelocity = vec3::zero;
        }
    }
    // The step comes after the measurement, so a jump in this tick takes off with the platform
    // velocity of this tick.
    if (useFixedUpdate) UpdateFunction();
}

void CharacterMotor::update() {
    if (!useFixedUpdate) UpdateFunction();
}

void CharacterMotor::UpdateFunction() {
    const float dt = time().deltaTime;
    // A paused frame (time scale 0) would divide the velocity by zero.
    if (dt <= 0) return;

    // The changes go into a copy. ApplyInputVelocityChange zeroes the copy's y in the air, and
    // ApplyGravityAndJumping then needs the untouched movement.velocity.y to continue the fall.
    Vec3 velocity = movement.velocity;
    velocity = ApplyInputVelocityChange(velocity);
    velocity = ApplyGravityAndJumping(velocity);

    // Ride along with the platform before our own move.
    if (MoveWithPlatform()) {
        // The point remembered at the end of the last step is fixed to the platform; where it is
        // now, minus where it was then, is the distance the platform carried the character.
        const Transform& platform = movingPlatform.activePlatform->transform();
        const Vec3 newGlobalPoint = platform.transformPoint(movingPlatform.activeLocalPoint);
        const Vec3 moveDistance = newGlobalPoint - movingPlatform.activeGlobalPoint;
        if (!isZero(moveDistance)) controller->move(moveDistance);

        const Quat newGlobalRotation = platform.rotation() * movingPlatform.activeLocalRotation;
        const Quat rotationDiff = newGlobalRotation * glm::inverse(movingPlatform.activeGlobalRotation);
        // Only the yaw is passed on, so a tilting platform does not tip the character over.
        const float yRotation = toEuler(rotationDiff).y;
        if (yRotation != 0) tr->rotate(Vec3{0, yRotation, 0});
    }

    const Vec3 lastPosition = tr->position();
    Vec3 currentMovementOffset = velocity * dt;
    // Pressing down by at least the step offset keeps the character on slopes and down steps.
    const float pushDownOffset =
        std::max(controller->stepOffset, glm::length(horizontal(currentMovementOffset)));
    // Pushing down as far as the horizontal move follows descents of up to 45°: a move of 0.6 with
    // a step offset of 0.4 pushes down by 0.6. A jump has already cleared grounded here, so
    // take-off is not pushed back down.
    if (grounded) currentMovementOffset -= pushDownOffset * vec3::up;

    // Cleared right before the move because the collision callback fills both during it; a normal
    // still zero afterwards means no ground was touched. The velocity functions read the previous
    // normal, so they have to run before this.
    movingPlatform.hitPlatform = nullptr;
    groundNormal = vec3::zero;
    movement.collisionFlags = static_cast<int>(controller->move(currentMovementOffset));
    // Saved after the move, so that during the next move the callback can compare its contacts
    // with this one.
    movement.lastHitPoint = movement.hitPoint;
    lastGroundNormal = groundNormal;

    // Without a hit the active platform stays as it is, so a character in the air still knows the
    // last one. The newPlatform flag makes the next physics tick only store a matrix; the velocity
    // follows one tick later.
    if (movingPlatform.enabled && movingPlatform.activePlatform != movingPlatform.hitPlatform &&
        movingPlatform.hitPlatform) {
        movingPlatform.activePlatform = movingPlatform.hitPlatform;
        movingPlatform.lastMatrix = movingPlatform.activePlatform->transform().localToWorldMatrix();
        movingPlatform.newPlatform = true;
    }

    // The velocity actually achieved: never faster than asked horizontally, never reversed by a collision.
    const Vec3 oldHVelocity = horizontal(velocity);
    movement.velocity = (tr->position() - lastPosition) / dt;
    const Vec3 newHVelocity = horizontal(movement.velocity);
    if (isZero(oldHVelocity)) {
        movement.velocity = {0, movement.velocity.y, 0};
    } else {
        // The share of the wanted horizontal velocity that was achieved. If (4, 0, 0) was asked
        // and a wall turned it into (1, 0, 2), the share is 4 / 16 = 0.25 and (1, 0, 0) is kept;
        // the sideways drift is dropped.
        const float projectedNewVelocity =
            glm::dot(newHVelocity, oldHVelocity) / glm::dot(oldHVelocity, oldHVelocity);
        movement.velocity = oldHVelocity * clamp01(projectedNewVelocity) + movement.velocity.y * vec3::up;
    }

    // The margin of 0.001 here and below keeps rounding in the position difference from counting
    // as a collision.
    if (movement.velocity.y < velocity.y - 0.001f) {
        if (movement.velocity.y < 0) {
            // The push down onto the ground is not a real fall.
            movement.velocity.y = velocity.y;
        } else {
            // Something above stopped the rise.
            jumping.holdingJumpButton = false;
        }
    } else if (movement.velocity.y > velocity.y + 0.001f && !IsGroundedTest()) {
        // In the air only the jump lifts: a push out of something that moved into the capsule
        // (a platform docking over the head) is not taken over, or it throws the player up high.
        movement.velocity.y = velocity.y;
    }

    // Jumps and SetVelocity clear grounded before the move, so they do not get here: kOnFall is
    // sent for losing the ground, not for jumping.
    if (grounded && !IsGroundedTest()) {
        grounded = false;
        if (movingPlatform.enabled && transfersPlatformVelocity()) {
            movement.frameVelocity = movingPlatform.platformVelocity;
            movement.velocity += movingPlatform.platformVelocity;
        }
        gameObject().sendMessage(kOnFall);
        // Walking off a ledge: take back the push down of this step.
        tr->setPosition(tr->position() + pushDownOffset * vec3::up);
    } else if (!grounded && IsGroundedTest()) {
        grounded = true;
        jumping.jumping = false;
        startRoutine(SubtractNewPlatformVelocity());
        gameObject().sendMessage(kOnLand);
    }

    // Done last, after every change of position, so the difference taken in the next step is the
    // platform's motion alone. With height 2, radius 0.5 and a centre at 0, the tracked point lies
    // 0.5 below the origin.
    if (MoveWithPlatform()) {
        // Track the centre of the capsule's lower sphere on the platform.
        movingPlatform.activeGlobalPoint =
            tr->position() +
            vec3::up * (controller->center.y - controller->height * 0.5f + controller->radius);
        const Transform& platform = movingPlatform.activePlatform->transform();
        movingPlatform.activeLocalPoint = platform.inverseTransformPoint(movingPlatform.activeGlobalPoint);
        movingPlatform.activeGlobalRotation = tr->rotation();
        movingPlatform.activeLocalRotation =
            glm::inverse(platform.rotation()) * movingPlatform.activeGlobalRotation;
    }
}

Vec3 CharacterMotor::ApplyInputVelocityChange(Vec3 velocity) {
    // This clears the field itself, so GetDirection also reports zero, and the direction has to be
    // set again once control returns.
    if (!canControl) inputMoveDirection = vec3::zero;

    Vec3 desiredVelocity;
    if (grounded && TooSteep()) {
        // Slide down the slope; input steers only partly.
        desiredVelocity = normalizedOrZero(horizontal(groundNormal));
        // The input is split into its part along the slide and its part across, each with its own
        // weight. Pushing straight uphill at full input with a speedControl of 0.4 leaves 1 − 0.4
        // = 0.6 of the sliding speed.
        const Vec3 projectedMoveDir = project(inputMoveDirection, desiredVelocity);
        desiredVelocity = desiredVelocity + projectedMoveDir * sliding.speedControl +
                          (inputMoveDirection - projectedMoveDir) * sliding.sidewaysControl;
        desiredVelocity = desiredVelocity * sliding.slidingSpeed;
    } else {
        desiredVelocity = GetDesiredHorizontalVelocity();
    }

    // The velocity taken along at take-off is part of the target here; otherwise steering in the
    // air would brake it away. The collision callback zeroes it on ground contact.
    if (movingPlatform.enabled && movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer) {
        desiredVelocity += movement.frameVelocity;
        desiredVelocity.y = 0;
    }

    if (grounded) {
        desiredVelocity = AdjustGroundVelocityToNormal(desiredVelocity, groundNormal);
    } else {
        // In the air only the horizontal velocity is steered.
        velocity.y = 0;
    }

    // The velocity approaches its target by at most this much per step: an acceleration of 30 over
    // 0.02 s allows a change of 0.6 units/s.
    const float maxVelocityChange = GetMaxAcceleration(grounded) * time().deltaTime;
    Vec3 velocityChangeVector = desiredVelocity - velocity;
    if (glm::dot(velocityChangeVector, velocityChangeVector) > maxVelocityChange * maxVelocityChange)
        velocityChangeVector = normalizedOrZero(velocityChangeVector) * maxVelocityChange;
    // Without control in the air the character keeps its velocity.
    if (grounded || canControl) velocity += velocityChangeVector;

    // A target that follows a slope uphill has a positive y; it is dropped, so walking up a ramp
    // does not turn into a rise that throws the character off its top.
    if (grounded) velocity.y = std::min(velocity.y, 0.0f);
    return velocity;
}

Vec3 CharacterMotor::ApplyGravityAndJumping(Vec3 velocity) {
    const float dt = time().deltaTime;
    const float t = now();

    if (!inputJump || !canControl) {
        jumping.holdingJumpButton = false;
        // −100 means no press is waiting; it also fails the 0.2 s test below by a wide margin.
        jumping.lastButtonDownTime = -100;
    }
    // The time is taken once and not refreshed while the input stays held. It is taken anew in the
    // step after take-off, so input held through a flight longer than 0.2 s does not jump again on
    // landing.
    if (inputJump && jumping.lastButtonDownTime < 0 && canControl) jumping.lastButtonDownTime = t;

    if (grounded) {
        velocity.y = std::min(0.0f, velocity.y) - movement.gravity * dt;
    } else {
        velocity.y = movement.velocity.y - movement.gravity * dt;
        // While the input is held, cancel gravity along the jump for as long as the extra height needs.
        if (jumping.jumping && jumping.holdingJumpButton &&
            t < jumping.lastStartTime + jumping.extraHeight / CalculateJumpVerticalSpeed(jumping.baseHeight))
            velocity += jumping.jumpDir * movement.gravity * dt;
        velocity.y = std::max(velocity.y, -movement.maxFallSpeed);
    }

    if (grounded) {
        // A press up to 0.2 s old still jumps, so pressing just before landing works.
        if (jumping.enabled && canControl && t - jumping.lastButtonDownTime < 0.2f) {
            // Cleared before the move, so the step neither pushes the character down nor reports a
            // fall.
            grounded = false;
            jumping.jumping = true;
            jumping.lastStartTime = t;
            jumping.lastButtonDownTime = -100;
            jumping.holdingJumpButton = true;

            // An amount of 0 jumps straight up, 1 along the ground normal; steep ground has its
            // own amount, so it can throw the jump further away from the slope.
            jumping.jumpDir = slerpDirection(vec3::up, groundNormal,
                                             TooSteep() ? jumping.steepPerpAmount : jumping.perpAmount);
            // The downward speed is removed first, so a jump while walking downhill gets the same
            // lift as one from flat ground.
            velocity.y = 0;
            velocity += jumping.jumpDir * CalculateJumpVerticalSpeed(jumping.baseHeight);

            if (movingPlatform.enabled && transfersPlatformVelocity()) {
                movement.frameVelocity = movingPlatform.platformVelocity;
                velocity += movingPlatform.platformVelocity;
            }
            gameObject().sendMessage(kOnJump);
        } else {
            jumping.holdingJumpButton = false;
        }
    }
    return velocity;
}

Routine CharacterMotor::SubtractNewPlatformVelocity() {
    // The platform velocity added at take-off leaves again once the character stands.
    if (!movingPlatform.enabled || !transfersPlatformVelocity()) co_return;
    if (movingPlatform.newPlatform) {
        // Landing on a new platform: wait until its velocity has been measured.
        const Ref<GameObject> platform = movingPlatform.activePlatform;
        // The first tick stores the platform's matrix and clears newPlatform; the second has two
        // matrices and can measure.
        co_await WaitForPhysicsTick{};
        co_await WaitForPhysicsTick{};
        if (grounded && platform == movingPlatform.activePlatform) co_await NextFrame{};
    }
    movement.velocity -= movingPlatform.platformVelocity;
}

// PermaLocked rides on in the air as well, on the last platform touched; the other modes ride only
// while grounded.
bool CharacterMotor::MoveWithPlatform() {
    return movingPlatform.enabled &&
           (grounded || movingPlatform.movementTransfer == MovementTransferOnJump::PermaLocked) &&
           movingPlatform.activePlatform;
}

// Valid after the move, which starts from a zero normal. The threshold keeps almost vertical walls
// from counting as ground.
bool CharacterMotor::IsGroundedTest() {
    return groundNormal.y > 0.01f;
}

Vec3 CharacterMotor::GetDesiredHorizontalVelocity() {
    // The speed limits differ for forward, backward and sideways, so the direction is taken into
    // the character's own axes and turned back afterwards.
    const Vec3 desiredLocalDirection = tr->inverseTransformDirection(inputMoveDirection);
    float maxSpeed = MaxSpeedInDirection(desiredLocalDirection);
    if (grounded) {
        // Slower uphill, by the angle of the current motion above the horizontal.
        const float movementSlopeAngle =
            glm::degrees(std::asin(std::clamp(normalizedOrZero(movement.velocity).y, -1.0f, 1.0f)));
        maxSpeed *= movement.slopeSpeedMultiplier.evaluate(movementSlopeAngle);
    }
    return tr->transformDirection(desiredLocalDirection * maxSpeed);
}

// Turns a horizontal velocity along the ground and keeps its length. (4, 0, 0) on a slope with
// normal (−0.6, 0.8, 0) becomes (3.2, 2.4, 0), still 4 units/s. The parameter hides the member of
// the same name; a zero velocity stays zero.
Vec3 CharacterMotor::AdjustGroundVelocityToNormal(Vec3 hVelocity, Vec3 groundNormal) {
    const Vec3 sideways = glm::cross(vec3::up, hVelocity);
    return normalizedOrZero(glm::cross(sideways, groundNormal)) * glm::length(hVelocity);
}

void CharacterMotor::onControllerColliderHit(const ControllerColliderHit& hit) {
    // Only contacts below a downward move count as ground.
    if (hit.normal.y > 0 && hit.normal.y > groundNormal.y && hit.moveDirection.y < 0) {
        // Several contacts can arrive in one move; the condition above lets the most level one
        // win. The distance below is squared, so the same spot means within about 0.03 units.
        const Vec3 fromLast = hit.point - movement.lastHitPoint;
        // A contact at the same spot as last time keeps the previous normal, which is steadier on edges.
        if (glm::dot(fromLast, fromLast) > 0.001f || isZero(lastGroundNormal))
            groundNormal = hit.normal;
        else
            groundNormal = lastGroundNormal;

        // Still ground becomes the hit platform too; its measured velocity is simply zero.
        movingPlatform.hitPlatform = hit.gameObject();
        movement.hitPoint = hit.point;
        movement.frameVelocity = vec3::zero;
    }
}

// The factor applies to the current limits, so calls add up: 2 followed by 0.5 restores the speed,
// while 0 cannot be undone by another factor.
void CharacterMotor::SetNewMoveSpeed(float speedMultiplier) {
    movement.maxForwardSpeed *= speedMultiplier;
    movement.maxSidewaysSpeed *= speedMultiplier;
    movement.maxBackwardsSpeed *= speedMultiplier;
    log("e");
}

// Both heights are set, so a tap reaches about newHeight and a fully held jump about twice that.
void CharacterMotor::SetNewHeight(float newHeight) {
    jumping.baseHeight = newHeight;
    jumping.extraHeight = newHeight;
}

float CharacterMotor::GetMaxAcceleration(bool isGrounded) {
    return isGrounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration;
}

// From v² = 2gh: height 0.8 and gravity 10 give 4 units/s. Held jumps keep that speed for
// extraHeight / 4 seconds, so an extra height of 1 takes 0.25 s.
float CharacterMotor::CalculateJumpVerticalSpeed(float targetJumpHeight) {
    return std::sqrt(2 * targetJumpHeight * movement.gravity);
}

bool CharacterMotor::IsJumping() {
    return jumping.jumping;
}

bool CharacterMotor::IsSliding() {
    return grounded && sliding.enabled && TooSteep();
}

// The flags of the last move are a bit set, so a touch from above is found even together with
// sides or ground.
bool CharacterMotor::IsTouchingCeiling() {
    return (movement.collisionFlags & CollidedAbove) != 0;
}

bool CharacterMotor::IsGrounded() {
    return grounded;
}

// The y of a unit normal is the cosine of the slope angle. A limit of 45° gives 0.707, so a normal
// with y = 0.6, about 53°, is too steep. A zero normal passes as too steep as well, so callers
// check grounded first.
bool CharacterMotor::TooSteep() {
    return groundNormal.y <= std::cos(glm::radians(controller->slopeLimit));
}

Vec3 CharacterMotor::GetDirection() {
    return inputMoveDirection;
}

// Without control the character brakes to a stop on the ground, keeps its horizontal velocity in
// the air and cannot start a jump.
void CharacterMotor::SetControllable(bool controllable) {
    canControl = controllable;
}

float CharacterMotor::MaxSpeedInDirection(Vec3 desiredMovementDirection) {
    if (isZero(desiredMovementDirection)) return 0;
    const float along =
        desiredMovementDirection.z > 0 ? movement.maxForwardSpeed : movement.maxBackwardsSpeed;
    const float sideways = movement.maxSidewaysSpeed;
    if (!(along > 0) || !(sideways > 0)) {
        // A limit of 0 (a speed pickup's multiplier 0) flattens the ellipse; dividing by it would
        // make the velocity not finite and refuse every move, falling too.
        const Vec3 d = normalizedOrZero(Vec3{desiredMovementDirection.x, 0, desiredMovementDirection.z});
        if (!(sideways > 0) && !(along > 0)) return 0;
        // With no sideways speed only a direction straight along z may move; any slant gives 0.
        // The next line is the same for the other axis.
        if (!(sideways > 0)) return std::abs(d.x) < 1e-5f ? along : 0;
        return std::abs(d.z) < 1e-5f ? sideways : 0;
    }
    // The limits form an ellipse, and the result is its radius in the given direction. Forward 6
    // and sideways 3 give a ratio of 2: straight ahead yields 6, straight sideways 3, and a 45°
    // diagonal about 3.8.
    const float zAxisEllipseMultiplier = along / sideways;
    const Vec3 temp = normalizedOrZero(
        Vec3{desiredMovementDirection.x, 0, desiredMovementDirection.z / zAxisEllipseMultiplier});
    return glm::length(Vec3{temp.x, 0, temp.z * zAxisEllipseMultiplier}) * movement.maxSidewaysSpeed;
}

// With grounded cleared, the next step takes the fall speed from this velocity instead of cutting
// an upward part to zero, and no push down holds the character. Any velocity carried from a
// platform is dropped.
void CharacterMotor::SetVelocity(Vec3 velocity) {
    grounded = false;
    movement.velocity = velocity;
    movement.frameVelocity = vec3::zero;
    gameObject().sendMessage(kOnExternalVelocity, {}, true);
}

// Jump times are compared with each other, so they come from the clock of the tick that runs the
// step.
float CharacterMotor::now() const {
    const Time& clock = time();
    return static_cast<float>(clock.inFixedStep ? clock.fixedTime : clock.time);
}

// PermaLocked is left out because it keeps moving the character with the platform in the air;
// adding the velocity too would carry it twice.
bool CharacterMotor::transfersPlatformVelocity() const {
    return movingPlatform.movementTransfer == MovementTransferOnJump::InitTransfer ||
           movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer;
}

namespace {

// InitTransfer and PermaTransfer take the platform's velocity along at take-off, PermaTransfer
// also keeps it in the steering target, PermaLocked keeps riding the platform, and None does none
// of this.
const EnumRegistration<MovementTransferOnJump> kTransfer(
    "MovementTransferOnJump", {{"None", 0}, {"InitTransfer", 1}, {"PermaTransfer", 2}, {"PermaLocked", 3}});

const RecordRegistration<CharacterMotorMovement> kMovement("CharacterMotorMovement", [](auto& t) {
    WF_FIELDS(t, maxForwardSpeed, maxSidewaysSpeed, maxBackwardsSpeed, slopeSpeedMultiplier,
              maxGroundAcceleration, maxAirAcceleration, gravity, maxFallSpeed);
    WF_STATE(t, collisionFlags, velocity, frameVelocity, hitPoint, lastHitPoint);
});

const RecordRegistration<CharacterMotorJumping> kJumping("CharacterMotorJumping", [](auto& t) {
    WF_FIELDS(t, enabled, baseHeight, extraHeight, perpAmount, steepPerpAmount);
    WF_STATE(t, jumping, holdingJumpButton, lastStartTime, lastButtonDownTime, jumpDir);
});

const RecordRegistration<CharacterMotorMovingPlatform> kMovingPlatform(
    "CharacterMotorMovingPlatform", [](auto& t) {
        WF_FIELDS(t, enabled, movementTransfer);
        WF_STATE(t, hitPlatform, activePlatform, activeLocalPoint, activeGlobalPoint, activeLocalRotation,
                 activeGlobalRotation, lastMatrix, platformVelocity, newPlatform);
    });

const RecordRegistration<CharacterMotorSliding> kSliding("CharacterMotorSliding", [](auto& t) {
    WF_FIELDS(t, enabled, slidingSpeed, sidewaysControl, speedControl);
});

const Registration<CharacterMotor> kCharacterMotor("CharacterMotor", [](auto& t) {
    WF_FIELDS(t, canControl, useFixedUpdate);
    WF_STATE(t, inputMoveDirection, inputJump);
    WF_FIELDS(t, movement, jumping, movingPlatform, sliding);
    WF_STATE(t, grounded, groundNormal, lastGroundNormal, tr, controller);
    WF_OPS(t, SetNewMoveSpeed, SetNewHeight, SetControllable, SetVelocity);
});

}  // namespace

}  // namespace wf
