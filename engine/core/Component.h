#pragma once
// Base of every component: the hooks the engine calls, and the helpers game
// code uses to reach its object, the clocks, routines and invocations.

#include "engine/core/ComponentTypeId.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <string>
#include <type_traits>

namespace wf {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ControllerColliderHit;
struct TypeInfo;

/// Bits of the hooks a component type overrides; the engine calls only those.
enum HookBits : unsigned {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookGui = 1u << 3,
    kHookTrigger = 1u << 4,
    kHookCollision = 1u << 5,
    kHookControllerHit = 1u << 6,
};

class Component {
public:
    Component() = default;
    /// Components live where the world made them; a clone is built field by field from the registry.
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Hooks, in the order of a component's life. All run on the main thread.
    virtual void awake() {}        ///< once, when the object first becomes active
    virtual void onEnable() {}     ///< after awake, and each time it is enabled while active
    virtual void start() {}        ///< once, before its first tick
    virtual void fixedUpdate() {}  ///< each physics tick (0.02 s of scaled time)
    virtual void update() {}       ///< each frame
    virtual void lateUpdate() {}   ///< each frame, after every update
    virtual void onGUI() {}        ///< each GUI pass; may run several times a frame
    virtual void onDisable() {}    ///< when disabled, switched off or removed
    virtual void onDestroy() {}    ///< once, when removed
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onControllerColliderHit(const ControllerColliderHit& /*hit*/) {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const { return *world_; }
    Handle handle() const { return handle_; }
    /// Registered type name ("CharacterMotor"), or "Component" for unregistered types.
    const std::string& typeName() const;
    const TypeInfo* typeInfo() const { return type_; }
    /// The hooks its class overrides (kHook… bits), found when it was added.
    unsigned hooks() const { return hooks_; }

    bool enabled() const { return enabled_; }
    /// Enabling/disabling runs onEnable/onDisable when the object is active.
    void setEnabled(bool on);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// First component of type T on this object, or an empty reference (defined in GameObject.h).
    template <class T>
    Ref<T> getComponent() const;

    const Time& time() const;
    /// Writes an info line to the log, like game code's plain log call.
    void log(const std::string& text) const;

    /// Runs a routine owned by this component at once, until its first wait.
    RoutineId startRoutine(Routine routine);
    /// Starts the routine operation registered under `name`; logs an error if there is none.
    RoutineId startRoutine(const std::string& name);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    /// Calls the registered operation `name` after `delaySeconds` of game time.
    void invoke(const std::string& name, float delaySeconds);
    /// Calls `name` after `delaySeconds`, then every `repeatSeconds`.
    void invokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds);
    void cancelInvoke();
    void cancelInvoke(const std::string& name);
    bool isInvoking(const std::string& name) const;
    bool isInvoking() const;

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    World* world_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::uint32_t typeId_ = 0;  // its class's id (see ComponentTypeId.h), set when attached
    Handle handle_;
    unsigned hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
};

/// Hooks that component type T overrides, found at compile time.
template <class T>
unsigned hookBitsOf() {
    unsigned h = 0;
    if (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) h |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>) h |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>) h |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::onGUI), decltype(&Component::onGUI)>) h |= kHookGui;
    if (!std::is_same_v<decltype(&T::onTriggerEnter), decltype(&Component::onTriggerEnter)> ||
        !std::is_same_v<decltype(&T::onTriggerStay), decltype(&Component::onTriggerStay)> ||
        !std::is_same_v<decltype(&T::onTriggerExit), decltype(&Component::onTriggerExit)>)
        h |= kHookTrigger;
    if (!std::is_same_v<decltype(&T::onCollisionEnter), decltype(&Component::onCollisionEnter)>)
        h |= kHookCollision;
    if (!std::is_same_v<decltype(&T::onControllerColliderHit), decltype(&Component::onControllerColliderHit)>)
        h |= kHookControllerHit;
    return h;
}

}  // namespace wf
