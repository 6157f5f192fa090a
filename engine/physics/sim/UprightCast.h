#pragma once
// Sweeps of an upright capsule (the controller's) against the convex shapes whose own axes keep
// the vertical: boxes turned about the vertical only (or laid on a side), spheres, and upright
// capsules. Two segments that stay parallel are as far apart as the centre of one from the
// other stretched by its half height, so each sweep is a point moving against a rounded box,
// solved on the exact distance. Bullet's general convex cast (GJK with conservative
// advancement) reaches the same surfaces for many times the work, and more the farther from a
// box's centre the contact lies.

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace wf {

/// A capsule standing upright (its axis along y): what the sweeps below need of it, kept where
/// a move reads it anyway instead of in the shape.
struct UprightCapsule {
    float halfHeight = 0;  ///< of the segment between the caps' centres
    float radius = 0;

    static UprightCapsule of(const btCapsuleShape& shape) {
        return {shape.getHalfHeight(), shape.getRadius()};
    }
    /// Half the size of its bounds, as the shape's getAabb makes them.
    btVector3 halfExtents() const { return btVector3(radius, radius + halfHeight, radius); }
};

/// What a moving upright capsule meets: the points within `rounding` of a box of half extents
/// `half` about `centre`, in axes `basis` whose `vertical` column is the world's up or down.
struct UprightTarget {
    btMatrix3x3 basis;
    btVector3 centre;
    btVector3 half;
    float rounding = 0;
    int vertical = 1;
};

/// `capsule` standing with its centre at `centre`, as a target.
UprightTarget uprightTarget(const UprightCapsule& capsule, const btVector3& centre);

/// Describes `shape` placed at `transform` as a rounded box, including the shape's collision
/// margin as Bullet rounds it; false for shapes and turns the cast does not cover.
bool uprightTarget(const btCollisionShape& shape, const btTransform& transform, UprightTarget& out);

struct UprightHit {
    float fraction = 0;         ///< of the motion, where the capsule touches
    btVector3 normal{0, 0, 0};  ///< unit, from the target towards the capsule
    btVector3 point{0, 0, 0};   ///< on the target's surface
};

/// Signed distance between the surfaces of `capsule` centred at `centre` and
/// `target`, negative where they overlap, with the unit normal from the target towards the
/// capsule (out through the nearest face when the capsule's axis is inside).
float uprightGap(const UprightCapsule& capsule, const btVector3& centre, const UprightTarget& target,
                 btVector3& normal);

/// Sweeps `capsule` from centre `from` by `motion` against `target`. Reports
/// the first contact before `limit` (a fraction of the motion) that the motion closes on;
/// touching or leaving is no hit, as in the controller's other sweeps.
bool castUpright(const UprightCapsule& capsule, const btVector3& from, const btVector3& motion,
                 const UprightTarget& target, float limit, UprightHit& hit);

}  // namespace wf
