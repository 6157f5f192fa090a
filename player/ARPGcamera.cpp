#include "player/ARPGcamera.h"

#include "engine/audio/SoundVolume.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

#include <cmath>

namespace wf {

namespace {
// Mouse turning is scaled by a fixed step, not the frame time: the axes already
// report the movement since the last frame.
constexpr float kTurnStep = 0.02f;
// Gap kept between the camera and a wall in front of it, units.
constexpr float kWallGap = 0.28f;

// Not std::clamp, which leaves min above max undefined; a designer may give that.
float clampTo(float v, float min, float max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}
}  // namespace

void ARPGcamera::start() {
    SoundVolume::applyStored(world());
    if (!target) {
        if (auto player = world().findWithTag("Player")) target = &player->transform();
    }
    const Vec3 angles = transform().eulerAngles();
    x = angles.y;
    y = angles.x;
    if (auto body = getComponent<Rigidbody>()) body->setFreezeRotation(true);
}

void ARPGcamera::lateUpdate() {
    if (!target || world().time().timeScale == 0) return;
    const Input& input = inputOf(world());

    x += input.getAxis("Mouse X") * xSpeed * kTurnStep;
    y -= input.getAxis("Mouse Y") * ySpeed * kTurnStep;

    // Zooming in proportion to the distance makes each wheel step the same fraction.
    distance -= input.getAxis("Mouse ScrollWheel") * time().deltaTime * zoomRate * std::abs(distance);
    distance = clampTo(distance, minDistance, maxDistance);

    y = ClampAngle(y, yMinLimit, yMaxLimit);

    const Quat rotation = fromEuler(y, x, 0);
    transform().setRotation(rotation);
    aim = fromEuler(y - aimAngle, x, 0);

    if (input.getButton("Fire1") || input.getButton("Fire2") || input.getAxis("Horizontal") != 0 ||
        input.getAxis("Vertical") != 0 || lockOn)
        target->setRotation(fromEuler(0, x, 0));

    const Vec3 lookPoint = target->position() + Vec3{0, targetHeight, 0};
    const Vec3 forward = rotation * vec3::forward;
    const Vec3 placed = lookPoint - forward * distance;
    transform().setPosition(placed);

    // Only the placement is pulled in; `distance` stays, so the camera moves back out once the wall is gone.
    if (auto hit = physicsOf(world()).linecast(lookPoint, placed)) {
        const float d = glm::length(hit->point - lookPoint);
        transform().setPosition(lookPoint - forward * (d - kWallGap));
    }
}

float ARPGcamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return clampTo(angle, min, max);
}

namespace {
const Registration<ARPGcamera> kARPGcamera("ARPGcamera", [](auto& t) {
    WF_FIELDS(t, target, targetHeight, distance, maxDistance, minDistance, xSpeed, ySpeed, yMinLimit,
              yMaxLimit, zoomRate);
    WF_STATE(t, x, y, aim);
    WF_FIELDS(t, aimAngle);
    WF_STATE(t, lockOn);
});
}  // namespace

}  // namespace wf
