/*
 * Turns camera settings into usable view values and converts between screen pixels and world
 * space. Both conversions share the half-angle tangent and the screen's aspect ratio, so they use
 * the same projection. The drawn... getters replace unusable field values on reading and leave the
 * fields unchanged. Enabling and disabling add the camera to and remove it from the RenderModule,
 * whose list Camera::main searches.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"

#include <algorithm>
#include <cmath>

namespace wf {

namespace {

constexpr float kMinNear = 0.001f;

bool finite(float v) {
    return std::isfinite(v);
}

float tanHalfFov(const Camera& c) {
    return std::tan(glm::radians(c.drawnFieldOfView()) * 0.5f);
}

// Keeps the divisions by width and height finite for a screen of size zero.
Vec2 atLeastOne(Vec2 screen) {
    return {std::max(screen.x, 1.0f), std::max(screen.y, 1.0f)};
}

}  // namespace

// The first camera tagged MainCamera wins, otherwise the first in the list; null without a render
// module or cameras.
Camera* Camera::main(World& world) {
    RenderModule* render = world.findModule<RenderModule>();
    if (!render) return nullptr;
    const auto& cameras = render->cameras();
    for (Camera* c : cameras)
        if (c->gameObject().compareTag("MainCamera")) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

float Camera::drawnFieldOfView() const {
    if (!finite(fieldOfView)) return 60;
    // Staying inside 0 to 180 degrees keeps the half-angle tangent positive and finite, which the
    // projections divide and multiply by.
    return std::clamp(fieldOfView, 1.0f, 179.0f);
}

float Camera::drawnNearClip() const {
    if (!finite(nearClipPlane)) return 0.3f;
    return std::max(nearClipPlane, kMinNear);
}

float Camera::drawnFarClip() const {
    const float near = drawnNearClip();
    // The far plane must lie beyond the near one: near 0.3 with far 0.1 gives 1.3, near 5 with far
    // 2 gives 10.
    if (!finite(farClipPlane) || farClipPlane <= near) return std::max(near * 2, near + 1);
    return farClipPlane;
}

Color Camera::drawnSkyTop() const {
    if (skyTopColor) return *skyTopColor;
    const Color& b = backgroundColor;
    // Squaring darkens channels between 0 and 1, so 0.5 becomes 0.25; alpha is kept.
    return {b.r * b.r, b.g * b.g, b.b * b.b, b.a};
}

Vec2 Camera::screenSize() const {
    World& w = world();
    if (const InputModule* in = w.findModule<InputModule>())
        return {static_cast<float>(in->input().screenWidth()),
                static_cast<float>(in->input().screenHeight())};
    return {static_cast<float>(w.options().screenWidth), static_cast<float>(w.options().screenHeight)};
}

Camera::Ray Camera::screenPointToRay(Vec2 screenPoint) const {
    return screenPointToRay(screenPoint, screenSize());
}

Camera::Ray Camera::screenPointToRay(Vec2 screenPoint, Vec2 screen) const {
    screen = atLeastOne(screen);
    // At 60 degrees on 800 by 600, pixel (800, 300) gives local (0.77, 0, 1).
    const float t = tanHalfFov(*this);
    // Camera space: x right, y up, z forward; the point on the plane one unit ahead.
    const Vec3 local{(2 * screenPoint.x / screen.x - 1) * t * (screen.x / screen.y),
                     (2 * screenPoint.y / screen.y - 1) * t, 1};
    const Transform& tr = transform();
    const Quat rotation = tr.rotation();
    Ray ray;
    // `local` has z = 1, so scaling it by the near distance starts the ray on the near plane. This
    // must use the vector before it is normalized.
    ray.origin = tr.position() + rotation * (local * drawnNearClip());
    ray.direction = glm::normalize(rotation * local);
    return ray;
}

Vec3 Camera::worldToScreenPoint(const Vec3& point) const {
    return worldToScreenPoint(point, screenSize());
}

Vec3 Camera::worldToScreenPoint(const Vec3& point, Vec2 screen) const {
    screen = atLeastOne(screen);
    const Transform& tr = transform();
    const Vec3 local = glm::inverse(tr.rotation()) * (point - tr.position());
    const float t = tanHalfFov(*this);
    // Avoids dividing by zero for points level with the camera. The returned z is the unadjusted
    // depth; when it is negative the point is behind the camera and its x and y come out mirrored.
    const float z = std::abs(local.z) < 1e-6f ? 1e-6f : local.z;
    const float ndcX = local.x / (z * t * (screen.x / screen.y));
    const float ndcY = local.y / (z * t);
    return {(ndcX + 1) * 0.5f * screen.x, (ndcY + 1) * 0.5f * screen.y, local.z};
}

void Camera::onEnable() {
    if (RenderModule* render = world().findModule<RenderModule>()) render->add(*this);
}

void Camera::onDisable() {
    if (RenderModule* render = world().findModule<RenderModule>()) render->remove(*this);
}

namespace {
const Registration<Camera> kCamera("Camera", [](auto& t) {
    WF_FIELDS(t, fieldOfView, nearClipPlane, farClipPlane, backgroundColor, skyTopColor, fogStart, fogEnd,
              depth);
});
}  // namespace

}  // namespace wf
