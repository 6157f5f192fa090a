#pragma once
// What a collision event tells each side: the other side and where they touched.

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace wf {

class GameObject;
class Transform;

struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};               ///< unit, pointing from the other collider towards this one
    Collider* thisCollider = nullptr;   ///< the receiving side's collider
    Collider* otherCollider = nullptr;  ///< the other side's collider
};

/// Given to onCollisionEnter on every component of each side; valid during the call only.
struct Collision {
    Collider* collider = nullptr;    ///< the other side
    Rigidbody* rigidbody = nullptr;  ///< the other side's body, or null for a static collider
    Vec3 relativeVelocity{0, 0, 0};  ///< the other side's velocity minus this side's, before the step (m/s)
    std::vector<ContactPoint> contacts;

    /// The other side's object and transform.
    GameObject& gameObject() const;
    Transform& transform() const;
};

}  // namespace wf
