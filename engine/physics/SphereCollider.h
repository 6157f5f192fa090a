#pragma once
// A sphere collider about Collider::center; the largest axis of the lossy scale scales it.

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

namespace wf {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  ///< designer field, >= 0

    /// The first field value the physics cannot build a shape from ({} when all are fine).
    FieldProblem shapeProblem() const;

private:
    std::string describeShape(ColliderDesc& desc) const override;
};

}  // namespace wf
