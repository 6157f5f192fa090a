#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Registry.h"

namespace wf {

std::string CapsuleCollider::describeShape(ColliderDesc& desc) const {
    if (!(radius >= 0)) return "radius must not be negative";
    if (!(height >= 0)) return "height must not be negative";
    if (direction < 0 || direction > 2)
        return "direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(direction);
    desc.shape = ColliderShape::Capsule;
    desc.radius = radius;
    desc.height = height;
    desc.direction = static_cast<Axis>(direction);
    return {};
}

namespace {
const Registration<CapsuleCollider> kCapsuleCollider("CapsuleCollider", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, radius, height, direction);
});
}  // namespace

}  // namespace wf
