/*
 * Accumulates mouse travel into a yaw and a pitch angle and rebuilds the local rotation from them
 * each frame. start must capture originalRotation first, because update multiplies the angles onto
 * it rather than onto the current rotation, so rounding errors do not build up. The axes setting
 * picks both which angles grow and which are applied.
 */
#include "player/MouseLook.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Rigidbody.h"

namespace wf {

void MouseLook::start() {
    // The mouse alone turns the object; physics must not spin it.
    if (auto body = getComponent<Rigidbody>()) body->setFreezeRotation(true);
    originalRotation = transform().localRotation();
}

void MouseLook::update() {
    const Input& input = inputOf(world());
    if (axes == RotationAxes::MouseXAndY || axes == RotationAxes::MouseX) {
        rotationX += input.getAxis("Mouse X") * sensitivityX;
        rotationX = ClampAngle(rotationX, minimumX, maximumX);
    }
    if (axes == RotationAxes::MouseXAndY || axes == RotationAxes::MouseY) {
        rotationY += input.getAxis("Mouse Y") * sensitivityY;
        rotationY = ClampAngle(rotationY, minimumY, maximumY);
    }
    const Quat yaw = angleAxis(rotationX, vec3::up);
    const Quat pitch = angleAxis(rotationY, vec3::left);
    switch (axes) {
        case RotationAxes::MouseXAndY:
            // Pitch is applied first, inside the yawed frame, so looking up or down after turning
            // adds no roll.
            transform().setLocalRotation(originalRotation * yaw * pitch);
            break;
        case RotationAxes::MouseX:
            transform().setLocalRotation(originalRotation * yaw);
            break;
        case RotationAxes::MouseY:
            transform().setLocalRotation(originalRotation * pitch);
            break;
    }
}

float MouseLook::ClampAngle(float angle, float min, float max) {
    // At the default yaw limits of ±360 this keeps turning endless: 365 becomes 5, the same
    // heading. Only one turn is removed, before the limits apply.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    // Not std::clamp, which leaves min above max undefined; a designer may give that.
    if (angle < min) return min;
    if (angle > max) return max;
    return angle;
}

namespace {
const EnumRegistration<RotationAxes> kRotationAxes("RotationAxes",
                                                   {{"MouseXAndY", 0}, {"MouseX", 1}, {"MouseY", 2}});
const Registration<MouseLook> kMouseLook("MouseLook", [](auto& t) {
    WF_FIELDS(t, axes, sensitivityX, sensitivityY, minimumX, maximumX, minimumY, maximumY, moveSensitivity);
    WF_STATE(t, rotationX, rotationY, originalRotation);
});
}  // namespace

}  // namespace wf
