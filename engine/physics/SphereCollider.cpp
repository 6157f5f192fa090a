/*
 * Tests a sphere's radius in one place, so that building the physics shape and checking the
 * registered fields refuse the same values with the same reason.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/Registry.h"

namespace wf {

FieldProblem SphereCollider::shapeProblem() const {
    // Negating >= also refuses NaN, which a plain radius < 0 would let through; zero is accepted.
    if (!(radius >= 0)) return {"radius", "radius must not be negative"};
    return {};
}

std::string SphereCollider::describeShape(ColliderDesc& desc) const {
    if (FieldProblem p = shapeProblem(); !p.reason.empty()) return p.reason;
    desc.shape = ColliderShape::Sphere;
    desc.radius = radius;
    return {};
}

namespace {
const Registration<SphereCollider> kSphereCollider("SphereCollider", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, radius);
    t.check([](const SphereCollider& c, std::vector<FieldProblem>& out) {
        if (FieldProblem p = c.shapeProblem(); !p.reason.empty()) out.push_back(std::move(p));
    });
});
}  // namespace

}  // namespace wf
