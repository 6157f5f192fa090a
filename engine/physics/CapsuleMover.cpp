#include "engine/physics/CharacterController.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <stdexcept>
#include <utility>

namespace wf {

namespace {

ColliderRecord& controllerRecord(PhysicsWorld* world, ColliderId id) {
    if (!world) throw std::out_of_range("character controller: empty handle");
    ColliderRecord& r = world->impl().get(id);
    if (!r.controller || r.controller->destroyPending) {
        throw std::out_of_range("character controller: collider " + std::to_string(id.index) +
                                " is not a controller");
    }
    return r;
}

}  // namespace

bool CharacterController::isValid() const {
    if (!world_) return false;
    const ColliderRecord* r = world_->impl().find(id_);
    return r && r->controller && !r->controller->destroyPending;
}

CollisionFlags CharacterController::move(const Vec3& displacement, float deltaTime) {
    return world_->impl().moveController(controllerRecord(world_, id_), displacement, deltaTime);
}

CollisionFlags CharacterController::collisionFlags() const {
    return controllerRecord(world_, id_).controller->flags;
}

bool CharacterController::isGrounded() const {
    return hasFlag(collisionFlags(), CollisionFlags::Below);
}

Vec3 CharacterController::velocity() const {
    return controllerRecord(world_, id_).controller->velocity;
}

Vec3 CharacterController::position() const {
    return controllerRecord(world_, id_).controller->position;
}

void CharacterController::setPosition(const Vec3& position) {
    world_->impl().setControllerPosition(controllerRecord(world_, id_), position);
}

CharacterControllerDesc CharacterController::desc() const {
    return controllerRecord(world_, id_).controller->desc;
}

void CharacterController::setDesc(const CharacterControllerDesc& desc) {
    world_->impl().setControllerDesc(controllerRecord(world_, id_), desc);
}

void CharacterController::setContactHook(ContactHook hook) {
    controllerRecord(world_, id_).controller->hook = std::move(hook);
}

}  // namespace wf
