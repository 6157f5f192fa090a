#pragma once
// A scene object: name, tag, layer, active flag, a transform and its components.

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/Value.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace wf {

class Component;
class Transform;
class World;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) {
        layer_ = layer;
        transform_->tell();  // the physics reads layers from its colliders' objects
    }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and all its ancestors.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switching off runs onDisable below it and ends routines of its components.
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    Handle handle() const { return handle_; }
    /// False once removed (the object may linger until the end of the frame).
    bool alive() const { return !destroyed_; }

    /// Adds a component; awake and onEnable run at once when the object is active.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), hookBitsOf<T>());
        return ref;
    }
    /// Adds a component of a registered type by name; throws std::invalid_argument for an unknown name.
    Component& addComponent(const std::string& typeName);

    template <class T>
    Ref<T> getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (T* p = as<T>(*c)) return Ref<T>(p);
        return {};
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        forEachComponent<T>([&](T& c) { out.push_back(&c); });
        return out;
    }
    /// Calls f(T&) for each T on this object, in order, without building a list: f must not add
    /// or remove components of this object.
    template <class T, class F>
    void forEachComponent(F&& f) const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (T* p = as<T>(*c)) f(*p);
    }
    /// First T on this object or below it, depth first; inactive objects only if asked.
    template <class T>
    Ref<T> getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// First T on this object or above it.
    template <class T>
    Ref<T> getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls operation `name` on every component of this object that has one.
    /// Returns whether any did; with requireReceiver an unanswered message logs an error.
    bool sendMessage(const char* name, const Value& arg = {}, bool requireReceiver = false);
    bool sendMessage(const std::string& name, const Value& arg = {}, bool requireReceiver = false) {
        return sendMessage(name.c_str(), arg, requireReceiver);
    }
    /// The same for this object and every active object below it.
    bool broadcastMessage(const char* name, const Value& arg = {}, bool requireReceiver = false);
    bool broadcastMessage(const std::string& name, const Value& arg = {}, bool requireReceiver = false) {
        return broadcastMessage(name.c_str(), arg, requireReceiver);
    }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class LevelLoader;
    explicit GameObject(World& world) : world_(&world) {}
    // `type` names the registration it was made from; by default the one found for its class
    // (a class registered under several names, as numbered families are, needs it given).
    void attach(std::unique_ptr<Component> c, unsigned hooks, const TypeInfo* type = nullptr);
    void refreshActive(bool parentActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const;
    /// `c` as a T, or null: a compare of class ids, and for a base class one cached answer per
    /// pair of classes.
    template <class T>
    static T* as(Component& c);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;  // kept across scene loads
    bool dormant_ = false;     // part of a template or a scene still being loaded: no hooks, not found
    Handle handle_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Ref<T> Component::getComponent() const {
    return gameObject_->getComponent<T>();
}

template <class T>
Ref<T> GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return {};
    if (auto r = getComponent<T>()) return r;
    for (Transform* child : transform_->children())
        if (auto r = child->gameObject().getComponentInChildren<T>(includeInactive)) return r;
    return {};
}

template <class T>
T* GameObject::as(Component& c) {
    if constexpr (std::is_same_v<T, Component>) {
        return &c;
    } else if constexpr (!std::is_base_of_v<Component, T>) {
        return dynamic_cast<T*>(&c);
    } else {
        const std::uint32_t wanted = detail::componentTypeId<T>();
        if (c.typeId_ == wanted) return static_cast<T*>(&c);
        if constexpr (std::is_final_v<T>) {
            return nullptr;
        } else {
            std::atomic<std::uint8_t>* known = c.typeId_ ? detail::componentIsA(c.typeId_, wanted) : nullptr;
            if (!known) return dynamic_cast<T*>(&c);
            std::uint8_t answer = known->load(std::memory_order_relaxed);
            if (answer == 0) {
                answer = dynamic_cast<T*>(&c) ? 1 : 2;
                known->store(answer, std::memory_order_relaxed);
            }
            return answer == 1 ? static_cast<T*>(&c) : nullptr;
        }
    }
}

template <class T>
void GameObject::collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    forEachComponent<T>([&](T& c) { out.push_back(&c); });
    for (Transform* child : transform_->children())
        child->gameObject().collectInChildren<T>(out, includeInactive);
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
}

template <class T>
Ref<T> GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o;
         o = o->transform_->parent() ? &o->transform_->parent()->gameObject() : nullptr)
        if (auto r = o->getComponent<T>()) return r;
    return {};
}

}  // namespace wf
