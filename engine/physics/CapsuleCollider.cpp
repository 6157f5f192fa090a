/*
 * Validates a capsule's fields and copies them into the physics description. The registered check
 * uses the same validation, so both report the first problem in the order radius, height,
 * direction.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/Registry.h"

namespace wf {

FieldProblem CapsuleCollider::shapeProblem() const {
    // The negated comparison also rejects NaN, which radius < 0 would let through.
    if (!(radius >= 0)) return {"radius", "radius must not be negative"};
    if (!(height >= 0)) return {"height", "height must not be negative"};
    if (direction < 0 || direction > 2)
        return {"direction", "direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(direction)};
    return {};
}

std::string CapsuleCollider::describeShape(ColliderDesc& desc) const {
    if (FieldProblem p = shapeProblem(); !p.reason.empty()) return p.reason;
    desc.shape = ColliderShape::Capsule;
    desc.radius = radius;
    desc.height = height;
    // shapeProblem has already limited direction to 0, 1 or 2, so the cast gets no other value.
    desc.direction = static_cast<Axis>(direction);
    return {};
}

namespace {
const Registration<CapsuleCollider> kCapsuleCollider("CapsuleCollider", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, radius, height, direction);
    t.check([](const CapsuleCollider& c, std::vector<FieldProblem>& out) {
        if (FieldProblem p = c.shapeProblem(); !p.reason.empty()) out.push_back(std::move(p));
    });
});
}  // namespace

}  // namespace wf
