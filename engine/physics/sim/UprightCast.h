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

/// Half the size of the bounds of `capsule` standing upright (its y axis up), as its getAabb
/// makes them, without the call through the shape.
inline btVector3 uprightHalfExtents(const btCapsuleShape& capsule) {
    const float r = capsule.getRadius();
    return btVector3(r, r + capsule.getHalfHeight(), r);
}

/// What a moving upright capsule meets: the points within `rounding` of a box of half extents
/// `half` about `centre`, in axes `basis` whose `vertical` column is the world's up or down.
struct UprightTarget {
    btMatrix3x3 basis;
    btVector3 centre;
    btVector3 half;
    float rounding = 0;
    int vertical = 1;
};

/// Describes `shape` placed at `transform` as a rounded box, including the shape's collision
/// margin as Bullet rounds it; false for shapes and turns the cast does not cover.
bool uprightTarget(const btCollisionShape& shape, const btTransform& transform, UprightTarget& out);

struct UprightHit {
    float fraction = 0;         ///< of the motion, where the capsule touches
    btVector3 normal{0, 0, 0};  ///< unit, from the target towards the capsule
    btVector3 point{0, 0, 0};   ///< on the target's surface
};

/// Signed distance between the surfaces of `capsule` (its y axis up) centred at `centre` and
/// `target`, negative where they overlap, with the unit normal from the target towards the
/// capsule (out through the nearest face when the capsule's axis is inside).
float uprightGap(const btCapsuleShape& capsule, const btVector3& centre, const UprightTarget& target,
                 btVector3& normal);

/// Sweeps `capsule` (its y axis up) from centre `from` by `motion` against `target`. Reports
/// the first contact before `limit` (a fraction of the motion) that the motion closes on;
/// touching or leaving is no hit, as in the controller's other sweeps.
bool castUpright(const btCapsuleShape& capsule, const btVector3& from, const btVector3& motion,
                 const UprightTarget& target, float limit, UprightHit& hit);

}  // namespace wf
