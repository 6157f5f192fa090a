#pragma once
// Weak, generation-checked references to objects and components. A reference
// whose target was removed reads empty; using it throws NullReferenceError,
// which the engine catches at the hook boundary (see World).

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

namespace wf {

class World;
class GameObject;
class Component;

/// Slot index plus generation; index 0 is "nothing".
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

/// Thrown when game code uses an empty reference. `where` is the address of the
/// reference object, so the engine can name the designer field it belongs to.
class NullReferenceError : public std::exception {
public:
    NullReferenceError(const void* where, std::string what) : where_(where), what_(std::move(what)) {}
    const char* what() const noexcept override { return what_.c_str(); }
    const void* where() const { return where_; }

private:
    const void* where_;
    std::string what_;
};

GameObject* resolveObject(const World* world, Handle h);
Component* resolveComponent(const World* world, Handle h);
Handle handleOf(const GameObject& object);
Handle handleOf(const Component& component);
World* worldOf(const GameObject& object);
World* worldOf(const Component& component);

/// Type-independent part of Ref, used by the loader, cloning and tests.
class RefBase {
public:
    World* world() const { return world_; }
    Handle handle() const { return handle_; }
    void assignHandle(World* world, Handle h) {
        world_ = world;
        handle_ = h;
    }
    void reset() {
        world_ = nullptr;
        handle_ = {};
    }

protected:
    World* world_ = nullptr;
    Handle handle_;
};

/// Reference to a GameObject or to a component of type T.
template <class T>
class Ref : public RefBase {
    static constexpr bool kIsObject = std::is_same_v<std::remove_const_t<T>, GameObject>;

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { *this = target; }
    Ref(T& target) { *this = &target; }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) {
        if (U* p = other.get()) *this = static_cast<T*>(p);
    }

    Ref& operator=(std::nullptr_t) {
        reset();
        return *this;
    }
    Ref& operator=(T* target) {
        if (target) {
            world_ = worldOf(*target);
            handle_ = handleOf(*target);
        } else {
            reset();
        }
        return *this;
    }

    /// The target, or nullptr when unset or removed.
    T* get() const {
        if (!handle_) return nullptr;
        if constexpr (kIsObject) {
            return resolveObject(world_, handle_);
        } else {
            return static_cast<T*>(resolveComponent(world_, handle_));
        }
    }
    /// The target; throws NullReferenceError when empty.
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* checked() const {
        T* p = get();
        if (!p) throw NullReferenceError(this, "reference is not set or its target was removed");
        return p;
    }
};

/// Throws NullReferenceError for a pointer game code expected to be set.
template <class T>
T& deref(T* p, const char* what) {
    if (!p) throw NullReferenceError(nullptr, what);
    return *p;
}

}  // namespace wf
