/*
 * Forwards calls on a controller handle to the simulation, looking the controller's record up by
 * id each time instead of keeping a pointer to it. Reads come straight from the controller's
 * stored state, while moves, teleports and new settings go through the simulation's own methods.
 */
#include "engine/physics/sim/ControllerHandle.h"

#include "engine/physics/sim/Simulation.h"
#include "engine/physics/sim/SimulationImpl.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace wf {

namespace {

ColliderRecord& controllerRecord(Simulation* world, ColliderId id) {
    if (!world) throw std::out_of_range("character controller: empty handle");
    ColliderRecord& r = world->impl().get(id);
    // A controller removed during its own contact hook keeps its record until the hooks return;
    // destroyPending makes handles treat it as gone already.
    if (!r.controller || r.controller->destroyPending) {
        throw std::out_of_range("character controller: collider " + std::to_string(id.index) +
                                " is not a controller");
    }
    return r;
}

}  // namespace

bool ControllerHandle::isValid() const {
    if (!world_) return false;
    const ColliderRecord* r = world_->impl().find(id_);
    return r && r->controller && !r->controller->destroyPending;
}

unsigned ControllerHandle::move(const Vec3& displacement, float deltaTime) {
    return world_->impl().moveController(controllerRecord(world_, id_), displacement, deltaTime);
}

unsigned ControllerHandle::collisionFlags() const {
    return controllerRecord(world_, id_).controller->flags;
}

bool ControllerHandle::isGrounded() const {
    return hasFlag(collisionFlags(), CollidedBelow);
}

Vec3 ControllerHandle::velocity() const {
    return controllerRecord(world_, id_).controller->velocity;
}

Vec3 ControllerHandle::position() const {
    return controllerRecord(world_, id_).controller->position;
}

void ControllerHandle::setPosition(const Vec3& position) {
    world_->impl().setControllerPosition(controllerRecord(world_, id_), position);
}

CharacterControllerDesc ControllerHandle::desc() const {
    return controllerRecord(world_, id_).controller->desc;
}

void ControllerHandle::setDesc(const CharacterControllerDesc& desc) {
    world_->impl().setControllerDesc(controllerRecord(world_, id_), desc);
}

void ControllerHandle::setContactHook(ContactHook hook) {
    auto& stored = controllerRecord(world_, id_).controller->hook;
    // A new object is stored instead of changing the old one, because a running move shares
    // ownership of the hook it is calling and finishes with it. An empty function becomes null,
    // which moveController tests to skip the calls.
    stored = hook ? std::make_shared<const ContactHook>(std::move(hook)) : nullptr;
}

}  // namespace wf
