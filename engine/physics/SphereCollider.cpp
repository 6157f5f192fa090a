#include "engine/physics/SphereCollider.h"

#include "engine/core/Registry.h"

namespace wf {

std::string SphereCollider::describeShape(ColliderDesc& desc) const {
    if (!(radius >= 0)) return "radius must not be negative";
    desc.shape = ColliderShape::Sphere;
    desc.radius = radius;
    return {};
}

namespace {
const Registration<SphereCollider> kSphereCollider("SphereCollider", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, radius);
});
}  // namespace

}  // namespace wf
