#pragma once
// A capsule collider about Collider::center along a local axis.

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

namespace wf {

class CapsuleCollider : public Collider {
public:
    // Designer fields, in registration order.
    float radius = 0.5f;  ///< >= 0
    float height = 2;     ///< end to end including the caps; below 2 × radius it is a sphere
    int direction = 1;    ///< axis: 0 x, 1 y, 2 z

    /// The first field value the physics cannot build a shape from ({} when all are fine).
    FieldProblem shapeProblem() const;

private:
    std::string describeShape(ColliderDesc& desc) const override;
};

}  // namespace wf
