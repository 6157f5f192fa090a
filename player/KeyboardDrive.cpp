#include "player/KeyboardDrive.h"

#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"

#include <algorithm>

namespace wf {

namespace {
// The probe reaches this far below the soles, so standing on a slope still counts.
constexpr float kProbeSlack = 0.03f;
}  // namespace

void KeyboardDrive::awake() {
    motor = getComponent<CharacterMotor>();
    drive = getComponent<FPSInputController>();
}

void KeyboardDrive::lateUpdate() {
    const Input& input = inputOf(world());
    Vec3 direction{input.getAxis("Horizontal"), 0, input.getAxis("Vertical")};
    if (!approxEqual(direction, vec3::zero)) {
        // The same squared response as the joystick: a diagonal is no faster than straight ahead.
        const float length = glm::length(direction);
        const float scaled = std::min(1.0f, length);
        motor->inputMoveDirection = transform().rotation() * (direction / length * (scaled * scaled));
    }
    motor->inputJump = input.getButton("Jump");

    const std::optional<RaycastHit> ground = physicsOf(world()).raycast(
        transform().position(), vec3::down, distToGround + kProbeSlack, kDefaultRaycastLayers, false);
    // Water is told by its friction, as the footsteps tell ground apart.
    const bool water = ground && waterMaterial &&
                       ground->collider->physicMaterial().dynamicFriction == waterMaterial->dynamicFriction;
    drive->InWater = water;
    drive->grounded = ground && !water;
}

namespace {
const Registration<KeyboardDrive> kKeyboardDrive("KeyboardDrive", [](auto& t) {
    WF_FIELDS(t, waterMaterial, distToGround);
    WF_STATE(t, motor, drive);
});
}  // namespace

}  // namespace wf
