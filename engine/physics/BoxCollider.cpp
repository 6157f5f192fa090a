#include "engine/physics/BoxCollider.h"

#include "engine/core/Registry.h"

namespace wf {

std::string BoxCollider::describeShape(ColliderDesc& desc) const {
    if (!(size.x >= 0 && size.y >= 0 && size.z >= 0)) return "size must not be negative";
    desc.shape = ColliderShape::Box;
    desc.size = size;
    return {};
}

namespace {
const Registration<BoxCollider> kBoxCollider("BoxCollider", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, size);
});
}  // namespace

}  // namespace wf
