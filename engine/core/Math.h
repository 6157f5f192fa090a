#pragma once
// Vector and rotation maths shared by the whole engine. Coordinates are x right,
// y up, z forward (left-handed); angles are degrees at every interface.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace wf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components 0…1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace vec3

inline constexpr Quat kIdentity{1, 0, 0, 0};

/// Rotation from Euler angles in degrees, applied roll (z), then pitch (x), then yaw (y).
Quat fromEuler(const Vec3& degrees);
inline Quat fromEuler(float x, float y, float z) {
    return fromEuler(Vec3{x, y, z});
}
/// Euler angles in degrees of a rotation, each in 0 <= a < 360, for the same order.
Vec3 toEuler(const Quat& q);
/// Rotation of `degrees` about `axis` (need not be unit length).
Quat angleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward (+z) looks along `forward` with its up as close to `up` as possible.
Quat lookRotation(const Vec3& forward, const Vec3& up = vec3::up);
/// Angle in degrees between two rotations.
float angleBetween(const Quat& a, const Quat& b);
/// Rotation from a towards b by at most `maxDegrees`.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Spherical interpolation, t clamped to 0…1.
Quat slerp(const Quat& a, const Quat& b, float t);
/// Point moved from `current` towards `target` by at most `maxDistance`.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
float moveTowards(float current, float target, float maxDelta);
/// Vector turned from `current` towards `target` by at most `maxRadians` and its length by `maxMagnitude`.
Vec3 rotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitude);
/// Equality within 1e-5 of the difference's length, as game code compares positions.
bool approxEqual(const Vec3& a, const Vec3& b);
/// Round half to even ("banker's rounding").
float roundToEven(float v);
int roundToEvenInt(float v);
float clamp01(float v);
float lerp(float a, float b, float t);             ///< t clamped to 0…1
Vec3 lerp(const Vec3& a, const Vec3& b, float t);  ///< t clamped to 0…1
float lerpAngle(float a, float b, float t);
/// Angle in degrees between two vectors, 0…180.
float angleBetween(const Vec3& a, const Vec3& b);
/// Signed smallest difference b − a of two angles in degrees, in −180…180.
float deltaAngle(float a, float b);
/// Angle wrapped into 0 <= a < 360.
float wrap360(float degrees);
/// Cubic Hermite between (t0, v0, out-tangent m0) and (t1, v1, in-tangent m1) at time t.
float hermite(float t0, float v0, float m0, float t1, float v1, float m1, float t);
/// Projection of v onto the plane with the given unit normal.
Vec3 projectOnPlane(const Vec3& v, const Vec3& normal);
/// v scaled down to at most maxLength.
Vec3 clampMagnitude(const Vec3& v, float maxLength);
/// Unit vector, or zero for a vector shorter than 1e-5.
Vec3 normalizedOrZero(const Vec3& v);
/// Translation-rotation-scale matrix.
Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace wf
