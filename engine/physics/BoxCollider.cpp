/*
 * Checks the box's edge lengths and hands them to the physics description; the registered field
 * check reports the same problem, so both apply one rule.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/Registry.h"

namespace wf {

FieldProblem BoxCollider::shapeProblem() const {
    // Written as a negated >= so that NaN fails too; zero passes.
    if (!(size.x >= 0 && size.y >= 0 && size.z >= 0)) return {"size", "size must not be negative"};
    return {};
}

std::string BoxCollider::describeShape(ColliderDesc& desc) const {
    // On a problem desc is left untouched.
    if (FieldProblem p = shapeProblem(); !p.reason.empty()) return p.reason;
    desc.shape = ColliderShape::Box;
    desc.size = size;
    return {};
}

namespace {
const Registration<BoxCollider> kBoxCollider("BoxCollider", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, size);
    t.check([](const BoxCollider& c, std::vector<FieldProblem>& out) {
        if (FieldProblem p = c.shapeProblem(); !p.reason.empty()) out.push_back(std::move(p));
    });
});
}  // namespace

}  // namespace wf
