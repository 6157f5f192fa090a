/*
 * Hands a character controller's moves to the world's physics module and answers questions about
 * the last move from state_, which that module fills in. It also turns the designer fields into
 * the scaled capsule description that the module gives to the mover and compares with the applied
 * one to notice edits.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

namespace wf {

unsigned CharacterController::move(const Vec3& motion) {
    return physicsOf(world()).moveController(*this, motion);
}

bool CharacterController::isGrounded() const {
    return (state_.flags & CollidedBelow) != 0;
}
Vec3 CharacterController::velocity() const {
    return state_.velocity;
}
unsigned CharacterController::collisionFlags() const {
    return state_.flags;
}

std::string CharacterController::describeShape(ColliderDesc& desc) const {
    // The capsule is controllerDesc(); the simulation checks its values.
    desc.shape = ColliderShape::Capsule;
    return {};
}

CharacterControllerDesc CharacterController::controllerDesc() const {
    return controllerDesc(transform().lossyScale(), gameObject().layer());
}

CharacterControllerDesc CharacterController::controllerDesc(const Vec3& lossyScale, int layer) const {
    // Sizes use the absolute scale so that mirroring an object does not flip their sign, while
    // center keeps the sign and is mirrored too. With scale (-2, 1, 3), radius 0.5 becomes 1.5 and
    // a center x of 1 becomes -2.
    const Vec3 s = glm::abs(lossyScale);
    CharacterControllerDesc d;
    d.height = height * s.y;
    d.radius = radius * std::max(s.x, s.z);
    d.center = center * lossyScale;
    d.slopeLimit = slopeLimit;
    d.stepOffset = stepOffset;
    d.skinWidth = skinWidth;
    d.layer = layer;
    d.material = physicMaterial();
    return d;
}

GameObject& ControllerColliderHit::gameObject() const {
    return deref(collider, "the hit has no collider").gameObject();
}
Transform& ControllerColliderHit::transform() const {
    return deref(collider, "the hit has no collider").transform();
}

namespace {
const Registration<CharacterController> kCharacterController("CharacterController", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, height, radius, slopeLimit, stepOffset, skinWidth);
});
}  // namespace

}  // namespace wf
