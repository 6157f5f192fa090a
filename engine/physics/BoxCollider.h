#pragma once
// A box collider: edge lengths `size` about Collider::center, in the object's local space.

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

namespace wf {

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};  ///< designer field: edge lengths, each >= 0

    /// The first field value the physics cannot build a shape from ({} when all are fine).
    FieldProblem shapeProblem() const;

private:
    std::string describeShape(ColliderDesc& desc) const override;
};

}  // namespace wf
