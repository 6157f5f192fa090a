#pragma once
// A sphere collider about Collider::center; the largest axis of the lossy scale scales it.

#include "engine/physics/Collider.h"

namespace wf {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  ///< designer field, >= 0

private:
    std::string describeShape(ColliderDesc& desc) const override;
};

}  // namespace wf
