/*
 * Routes a body's velocity and force calls to one of two places, chosen anew on each call: the
 * simulation, when simulated() finds a collider for the body, or else the component's own `free_`
 * state. Kinematic bodies read zero velocities and ignore the setters and forces. Enabling and
 * disabling add the body to the physics module and remove it.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

#include <cmath>

namespace wf {

namespace {
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

// True tells the caller to drop the call; one NaN or infinite component is enough. Callers test
// isKinematic first, so a kinematic body ignores a bad vector without logging.
bool Rigidbody::refuseNonFinite(const Vec3& v, const char* call, const char* what) const {
    if (finite(v)) return false;
    // Taken, it would write inf or NaN into the transform and everything touching it.
    world().log().error(std::string("Rigidbody.") + call + " on '" + gameObject().name() + "': the " + what +
                        " is not finite");
    return true;
}

// The lookup also brings the collider up to date, so fields set directly just before a call
// already count in it. Null, as for a disabled body, sends callers to `free_`.
Collider* Rigidbody::simulated() const {
    if (!isActiveAndEnabled()) return nullptr;
    return physicsOf(world()).simulatedCollider(const_cast<Rigidbody&>(*this));
}

Vec3 Rigidbody::velocity() const {
    if (isKinematic) return Vec3(0);
    if (Collider* c = simulated()) return physicsOf(world()).simulation().velocity(c->physicsId());
    return free_.velocity;
}

void Rigidbody::setVelocity(const Vec3& v) {
    if (isKinematic || refuseNonFinite(v, "setVelocity", "velocity")) return;
    if (Collider* c = simulated())
        physicsOf(world()).simulation().setVelocity(c->physicsId(), v);
    else
        free_.velocity = v;
}

Vec3 Rigidbody::angularVelocity() const {
    if (isKinematic) return Vec3(0);
    if (Collider* c = simulated()) return physicsOf(world()).simulation().angularVelocity(c->physicsId());
    return free_.angularVelocity;
}

void Rigidbody::setAngularVelocity(const Vec3& degreesPerSecond) {
    if (isKinematic || refuseNonFinite(degreesPerSecond, "setAngularVelocity", "angular velocity")) return;
    if (Collider* c = simulated())
        physicsOf(world()).simulation().setAngularVelocity(c->physicsId(), degreesPerSecond);
    else
        free_.angularVelocity = freezeRotation ? Vec3(0) : degreesPerSecond;
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (isKinematic || refuseNonFinite(force, "addForce", "force")) return;
    if (Collider* c = simulated()) {
        physicsOf(world()).simulation().addForce(c->physicsId(), force, mode);
        return;
    }
    // Zero, negative or NaN mass counts as 1 here: an impulse of 10 adds 5 to the velocity at mass
    // 2, but 10 at mass 0.
    const float m = mass > 0 ? mass : 1;
    // Forces and accelerations add up apart from the velocity, the force not yet divided by mass;
    // the other two modes change the velocity at once.
    switch (mode) {
        case ForceMode::Force:
            free_.force += force;
            break;
        case ForceMode::Acceleration:
            free_.acceleration += force;
            break;
        case ForceMode::Impulse:
            free_.velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            free_.velocity += force;
            break;
    }
}

void Rigidbody::setFreezeRotation(bool freeze) {
    freezeRotation = freeze;
    // Setting the field directly would leave this stored spin in place.
    if (freeze) free_.angularVelocity = Vec3(0);
    // Applies to the simulated collider at once.
    simulated();
}

void Rigidbody::onEnable() {
    physicsOf(world()).addBody(*this);
}
void Rigidbody::onDisable() {
    physicsOf(world()).removeBody(*this);
}

namespace {
const Registration<Rigidbody> kRigidbody("Rigidbody", [](auto& t) {
    WF_FIELDS(t, mass, useGravity, isKinematic, freezeRotation, drag, angularDrag);
    // The negated comparison also catches NaN; infinity passes it and needs the second test.
    t.check([](const Rigidbody& b, std::vector<FieldProblem>& out) {
        // The words the physics logs when it meets such a body at run time.
        if (!(b.mass > 0) || !std::isfinite(b.mass))
            out.push_back({"mass", "Rigidbody mass must be above 0, got " + std::to_string(b.mass)});
    });
});
}  // namespace

}  // namespace wf
