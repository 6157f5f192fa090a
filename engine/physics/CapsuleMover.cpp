/*
 * A handle to a character controller that holds only a world pointer and a collider id. Calls look
 * the record up afresh through controllerRecord, then read its controller state or pass the work
 * to the world's implementation.
 */
#include "engine/physics/CapsuleMover.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <stdexcept>
#include <utility>

namespace wf {

namespace {

ColliderRecord& controllerRecord(PhysicsWorld* world, ColliderId id) {
    if (!world) throw std::out_of_range("character controller: empty handle");
    ColliderRecord& r = world->impl().get(id);
    // A controller waiting to be destroyed counts as gone already, though its record can still be
    // found.
    if (!r.controller || r.controller->destroyPending) {
        throw std::out_of_range("character controller: collider " + std::to_string(id.index) +
                                " is not a controller");
    }
    return r;
}

}  // namespace

// Tests the same conditions as controllerRecord but answers false instead of throwing.
bool CapsuleMover::isValid() const {
    if (!world_) return false;
    const ColliderRecord* r = world_->impl().find(id_);
    return r && r->controller && !r->controller->destroyPending;
}

MoveFlags CapsuleMover::move(const Vec3& displacement, float deltaTime) {
    return world_->impl().moveController(controllerRecord(world_, id_), displacement, deltaTime);
}

MoveFlags CapsuleMover::collisionFlags() const {
    return controllerRecord(world_, id_).controller->flags;
}

// Reads the stored flags without testing for ground again.
bool CapsuleMover::isGrounded() const {
    return hasFlag(collisionFlags(), MoveFlags::Below);
}

Vec3 CapsuleMover::velocity() const {
    return controllerRecord(world_, id_).controller->velocity;
}

Vec3 CapsuleMover::position() const {
    return controllerRecord(world_, id_).controller->position;
}

void CapsuleMover::setPosition(const Vec3& position) {
    world_->impl().setControllerPosition(controllerRecord(world_, id_), position);
}

CharacterControllerDesc CapsuleMover::desc() const {
    return controllerRecord(world_, id_).controller->desc;
}

void CapsuleMover::setDesc(const CharacterControllerDesc& desc) {
    world_->impl().setControllerDesc(controllerRecord(world_, id_), desc);
}

// Replaces the previous hook; the new one is moved into the controller.
void CapsuleMover::setContactHook(ContactHook hook) {
    controllerRecord(world_, id_).controller->hook = std::move(hook);
}

}  // namespace wf
