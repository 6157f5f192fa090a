/*
 * Passes a component's requests for routines, delayed calls and enabling on to its world, naming
 * itself as the owner. The world keeps the queues; setEnabled() and startRoutine() by name add
 * checks of their own. The object and world pointers start out null, so these calls need an
 * attached component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

Transform& Component::transform() const {
    return gameObject_->transform();
}

const std::string& Component::typeName() const {
    // Static because a reference to it is returned.
    static const std::string unregistered = "Component";
    return type_ ? type_->name : unregistered;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    // Set before the hook runs, so a hook that asks for the same state again returns at the check
    // above.
    enabled_ = on;
    // Before awake, or on an inactive object, only the flag changes and no hook runs.
    if (!awoken_ || !gameObject_->activeInHierarchy()) return;
    if (on) {
        world_->callHook(*this, "onEnable", [&] { onEnable(); });
        // A component enabled for the first time still owes its start(); one already started is
        // not queued again.
        if (!started_) world_->pendingStart_.push_back(this);
    } else {
        world_->callHook(*this, "onDisable", [&] { onDisable(); });
    }
}

bool Component::isActiveAndEnabled() const {
    return world_->live(*this);
}

const Time& Component::time() const {
    return world_->time();
}

void Component::log(const std::string& text) const {
    world_->log().info(text);
}

RoutineId Component::startRoutine(Routine routine) {
    return world_->startRoutine(*this, std::move(routine));
}

RoutineId Component::startRoutine(const std::string& name) {
    const OperationInfo* op = type_ ? type_->op(name) : nullptr;
    if (!op || !op->isRoutine) {
        world_->log().error("StartCoroutine: " + typeName() + " has no routine '" + name + "'");
        return 0;
    }
    // The world numbers routines in order, so the next id is the one this call starts.
    const RoutineId next = world_->nextRoutine_;
    op->call(*this, {});
    // If the counter goes from 7 to 8, the result is 7; if it stays at 7, nothing was started and
    // the result is 0.
    return world_->nextRoutine_ != next ? next : 0;
}

void Component::stopRoutine(RoutineId id) {
    world_->stopRoutine(id);
}
void Component::stopAllRoutines() {
    world_->stopRoutines(*this);
}

void Component::invoke(const std::string& name, float delaySeconds) {
    world_->invoke(*this, name, delaySeconds, 0, false);
}

void Component::invokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds) {
    world_->invoke(*this, name, delaySeconds, repeatSeconds, true);
}

void Component::cancelInvoke() {
    world_->cancelInvoke(*this, nullptr);
}
void Component::cancelInvoke(const std::string& name) {
    world_->cancelInvoke(*this, &name);
}
bool Component::isInvoking(const std::string& name) const {
    return world_->isInvoking(*this, &name);
}
bool Component::isInvoking() const {
    return world_->isInvoking(*this, nullptr);
}

}  // namespace wf
