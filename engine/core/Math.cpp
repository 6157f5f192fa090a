/*
 * Implements the engine's rotation, interpolation and vector helpers on top of glm. Angles come in
 * and go out in degrees and become radians only inside, except that the vector form of
 * rotateTowards takes its turn limit in radians. Several functions build on each other:
 * rotateTowards for rotations measures with angleBetween and then calls slerp, which clamps its t.
 */
#include "engine/core/Math.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace wf {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
constexpr float kRad = 180.0f / 3.14159265358979323846f;
}  // namespace

Quat fromEuler(const Vec3& d) {
    const Quat qx = glm::angleAxis(d.x * kDeg, Vec3{1, 0, 0});
    const Quat qy = glm::angleAxis(d.y * kDeg, Vec3{0, 1, 0});
    const Quat qz = glm::angleAxis(d.z * kDeg, Vec3{0, 0, 1});
    return qy * qx * qz;  // roll first, then pitch, then yaw
}

float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // fmod of a tiny negative can round up to 360; -0 would show as "-0" in level data and traces.
    if (a >= 360.0f || a == 0.0f) a = 0.0f;
    return a;
}

Vec3 toEuler(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    const Mat4 m = glm::mat4_cast(q);
    // m = Ry * Rx * Rz; m[col][row]. Row 1, column 2 holds -sin(pitch).
    const float sp = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sp);
    float y, z;
    // Near a pitch of ±90 degrees (from about 89.74 on) cos(pitch) nears zero, and with it both
    // arguments of each atan2 here, so yaw and roll can no longer be told apart.
    if (std::abs(sp) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(x * kRad), wrap360(y * kRad), wrap360(z * kRad)};
}

Quat angleAxis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-9f) return kIdentity;
    return glm::angleAxis(degrees * kDeg, axis / len);
}

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    const float fl = glm::length(forwardIn);
    if (fl < 1e-9f) return kIdentity;
    const Vec3 f = forwardIn / fl;
    // In left-handed axes up × forward gives right: (0,1,0) × (0,0,1) = (1,0,0). The order of both
    // cross products matters, since swapping one would mirror the basis and quat_cast needs a pure
    // rotation.
    Vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along up: any perpendicular right will do.
        r = glm::cross(std::abs(f.y) < 0.9f ? vec3::up : vec3::right, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so abs picks the shorter way round; min keeps rounding from
    // pushing acos out of its domain.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Angles below roughly 0.16 degrees count as zero, which also makes rotateTowards land exactly
    // on its target.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad;
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3.
    return slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // The zero test guards the division below when maxDistance is negative and the first test
    // fails.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitude) {
    const float lc = glm::length(current), lt = glm::length(target);
    // A vector of no length has no direction to turn, so this falls back to a straight move.
    if (lc < 1e-9f || lt < 1e-9f) return moveTowards(current, target, maxMagnitude);
    const Vec3 a = current / lc, b = target / lt;
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    Vec3 dir = b;
    if (angle > maxRadians) {
        Vec3 axis = glm::cross(a, b);
        // For opposite vectors the cross product vanishes, and any axis perpendicular to a serves
        // for the turn.
        if (glm::length(axis) < 1e-6f) axis = glm::cross(a, std::abs(a.y) < 0.9f ? vec3::up : vec3::right);
        dir = glm::angleAxis(maxRadians, glm::normalize(axis)) * a;
    }
    return dir * moveTowards(lc, lt, maxMagnitude);
}

bool approxEqual(const Vec3& a, const Vec3& b) {
    const Vec3 d = a - b;
    return glm::dot(d, d) < 1e-5f * 1e-5f;
}

float roundToEven(float v) {
    return std::nearbyint(v);
}  // default rounding mode is to nearest even
int roundToEvenInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}

float deltaAngle(float a, float b) {
    // fmod keeps the sign of b - a, hence the two corrections: from 350 to 10 it gives -340, which
    // becomes 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) {
    // The result is not wrapped: from 350 to 10 with t = 1 it is 370.
    return a + deltaAngle(a, b) * clamp01(t);
}

float angleBetween(const Vec3& a, const Vec3& b) {
    const float den = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (den < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / den, -1.0f, 1.0f)) * kRad;
}

float hermite(float t0, float v0, float m0, float t1, float v1, float m1, float t) {
    const float dt = t1 - t0;
    if (dt <= 0.0f) return v0;
    const float s = (t - t0) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // The tangents are slopes per unit of t, so they are scaled by dt to fit the 0…1 parameter s.
    return (2 * s3 - 3 * s2 + 1) * v0 + (s3 - 2 * s2 + s) * dt * m0 + (-2 * s3 + 3 * s2) * v1 +
           (s3 - s2) * dt * m1;
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& n) {
    return v - n * glm::dot(v, n);
}

Vec3 clampMagnitude(const Vec3& v, float maxLength) {
    const float l2 = glm::dot(v, v);
    if (l2 <= maxLength * maxLength) return v;
    return v / std::sqrt(l2) * maxLength;
}

Vec3 normalizedOrZero(const Vec3& v) {
    const float l = glm::length(v);
    return l < 1e-5f ? Vec3{0} : v / l;
}

Mat4 trs(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns of the rotation equals rotation * scale, so a point is scaled first,
    // then rotated, then moved.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

}  // namespace wf
