/*
 * Gives objects their components, carries the active flag down the tree and delivers messages by
 * name. A component is filled in and registered with the world before it can wake. Changes of the
 * active flag go through refreshActive, which tells the world when an object's effective state
 * flips. Messages skip removed, dormant and inactive objects.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

GameObject::~GameObject() = default;

// Sets the back references, type and handle before registration, so that whatever wakeComponent
// runs finds a complete component. On a dormant or inactive object nothing wakes here.
void GameObject::attach(std::unique_ptr<Component> c, unsigned hooks, const TypeInfo* type) {
    Component& ref = *c;
    ref.gameObject_ = this;
    ref.world_ = world_;
    ref.type_ = type ? type : Registry::instance().find(std::type_index(typeid(ref)));
    ref.typeId_ = detail::componentTypeIdOf(typeid(ref));
    ref.handle_ = world_->allocSlot(nullptr, &ref);
    components_.push_back(std::move(c));
    world_->registerComponent(ref, hooks);
    if (!dormant_ && activeInHierarchy_) world_->wakeComponent(ref);
}

Component& GameObject::addComponent(const std::string& typeName) {
    const TypeInfo* info = Registry::instance().find(typeName);
    if (!info || !info->create) throw std::invalid_argument("unknown component type '" + typeName + "'");
    auto c = info->create();
    Component& ref = *c;
    attach(std::move(c), info->hooks, info);
    return ref;
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    const bool changed = now != activeInHierarchy_;
    activeInHierarchy_ = now;
    if (changed) world_->onActiveChanged(*this, now);
    // Walks a copy, because code run by the change may alter the child list. Under an inactive
    // parent a child whose own flag is on still becomes inactive.
    for (Transform* t : std::vector<Transform*>(transform_->children())) t->gameObject().refreshActive(now);
}

void GameObject::setActive(bool active) {
    if (destroyed_ || activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* p = transform_->parent();
    refreshActive(!p || p->gameObject().activeInHierarchy_);
}

bool GameObject::sendMessage(const char* name, const Value& arg, bool requireReceiver) {
    bool answered = false;
    if (!destroyed_ && !dormant_ && activeInHierarchy_) {
        answered = world_->callReceivers(
                       *this, name, [&](Component& c) { return c.type_ && c.type_->op(name); },
                       [&](Component& c) { c.type_->op(name)->call(c, arg); }) > 0;
    }
    if (!answered && requireReceiver)
        world_->log().error(std::string("SendMessage ") + name + " has no receiver!");
    return answered;
}

bool GameObject::broadcastMessage(const char* name, const Value& arg, bool requireReceiver) {
    // Asks without requireReceiver at each level, so only the outermost call logs, and only when
    // nothing below answered either.
    bool answered = sendMessage(name, arg, false);
    for (Transform* t : std::vector<Transform*>(transform_->children()))
        if (t->gameObject().activeInHierarchy_)
            answered |= t->gameObject().broadcastMessage(name, arg, false);
    if (!answered && requireReceiver)
        world_->log().error(std::string("BroadcastMessage ") + name + " has no receiver!");
    return answered;
}

}  // namespace wf
