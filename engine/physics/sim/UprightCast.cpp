#include "engine/physics/sim/UprightCast.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace wf {

namespace {

/// How far the axis that counts as vertical may lean: a turn this small moves the ends of a
/// two-metre capsule by hundredths of a millimetre.
constexpr float kLean = 1e-5f;

/// The column of `basis` along the world's vertical, or -1 when none is.
int verticalColumn(const btMatrix3x3& basis) {
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(basis[0][k]) <= kLean && std::fabs(basis[2][k]) <= kLean) return k;
    }
    return -1;
}

/// Signed distance of `p` from the box of half extents `e` about the origin, with the unit
/// direction in which it grows fastest.
float boxDistance(const btVector3& p, const btVector3& e, btVector3& away) {
    btVector3 q(std::fabs(p.x()) - e.x(), std::fabs(p.y()) - e.y(), std::fabs(p.z()) - e.z());
    btVector3 out(std::max(q.x(), 0.0f), std::max(q.y(), 0.0f), std::max(q.z(), 0.0f));
    float outside = out.length();
    if (outside > 0) {
        away = btVector3(std::copysign(out.x(), p.x()), std::copysign(out.y(), p.y()),
                         std::copysign(out.z(), p.z())) /
               outside;
        return outside;
    }
    // Inside: out through the nearest face.
    int axis = q.maxAxis();
    away.setZero();
    away[axis] = p[axis] < 0 ? -1.0f : 1.0f;
    return q[axis];
}

/// In the target's axes the capsule's centre meets the target grown by the capsule: its box
/// stretched along the vertical by the capsule's half height, rounded by both radii.
struct Grown {
    Grown(const UprightCapsule& capsule, const UprightTarget& target)
        : half(target.half), radius(target.rounding + capsule.radius) {
        half[target.vertical] += capsule.halfHeight;
    }
    btVector3 half;
    float radius;
};

}  // namespace

UprightTarget uprightTarget(const UprightCapsule& capsule, const btVector3& centre) {
    UprightTarget t;
    t.basis.setIdentity();
    t.centre = centre;
    t.half = btVector3(0, capsule.halfHeight, 0);
    t.rounding = capsule.radius;
    t.vertical = 1;
    return t;
}

bool uprightTarget(const btCollisionShape& shape, const btTransform& transform, UprightTarget& out) {
    out.basis = transform.getBasis();
    out.centre = transform.getOrigin();
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            out.vertical = verticalColumn(out.basis);
            out.half = box.getHalfExtentsWithoutMargin();
            out.rounding = box.getMargin();
            return out.vertical >= 0;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            out.vertical = 1;
            out.half.setZero();
            out.rounding = static_cast<const btSphereShape&>(shape).getRadius();
            // Only the distance from the centre counts, so any axes will do.
            out.basis.setIdentity();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            out.vertical = verticalColumn(out.basis);
            out.half.setZero();
            out.half[capsule.getUpAxis()] = capsule.getHalfHeight();
            out.rounding = capsule.getRadius();
            return out.vertical == capsule.getUpAxis();
        }
        default:
            return false;
    }
}

float uprightGap(const UprightCapsule& capsule, const btVector3& centre, const UprightTarget& target,
                 btVector3& normal) {
    const Grown grown(capsule, target);
    btVector3 away(0, 0, 0);
    const float gap = boxDistance((centre - target.centre) * target.basis, grown.half, away) - grown.radius;
    normal = target.basis * away;
    return gap;
}

bool castUpright(const UprightCapsule& capsule, const btVector3& from, const btVector3& motion,
                 const UprightTarget& target, float limit, UprightHit& hit) {
    const btVector3 start = (from - target.centre) * target.basis;
    const btVector3 move = motion * target.basis;
    const Grown grown(capsule, target);
    // Conservative advancement on the exact distance, which is convex along the motion: each
    // step lands short of the contact, on a face in one step, so the capsule ends touching as
    // after Bullet's cast. A move along the surface from there closes on nothing.
    const float done = 2e-4f;
    float time = 0;
    for (int i = 0; i < 32; ++i) {
        const btVector3 p = start + move * time;
        btVector3 away(0, 0, 0);
        const float gap = boxDistance(p, grown.half, away) - grown.radius;
        const float closing = -away.dot(move);
        if (closing <= 1e-9f) return false;
        if (gap <= done) {
            // The target's own nearest point lies on its unstretched box: the capsule's axis
            // spans the stretch.
            btVector3 inner(std::clamp(p.x(), -target.half.x(), target.half.x()),
                            std::clamp(p.y(), -target.half.y(), target.half.y()),
                            std::clamp(p.z(), -target.half.z(), target.half.z()));
            hit.fraction = time;
            hit.normal = target.basis * away;
            hit.point = target.centre + target.basis * (inner + away * target.rounding);
            return true;
        }
        time += gap / closing;
        if (time >= limit) return false;
    }
    return false;
}

}  // namespace wf
