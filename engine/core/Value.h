/*
 * A small variant that carries one argument between callers that do not know each other's types.
 * The constructors box a plain value implicitly, and as unboxes it with the type the receiver
 * wants. Numbers convert among themselves; the other types must match exactly.
 */
#pragma once
// The boxed argument of a named message or a by-name call.

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <stdexcept>
#include <string>
#include <variant>

namespace wf {

class Value {
public:
    using Storage = std::variant<std::monostate, bool, int, float, std::string, Vec3, Ref<GameObject>>;

    Value() = default;
    Value(bool v) : v_(v) {}
    Value(int v) : v_(v) {}
    Value(float v) : v_(v) {}
    Value(double v) : v_(static_cast<float>(v)) {}
    // Without this overload a string literal would become a bool, since pointer to bool beats the
    // conversion through std::string.
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(Vec3 v) : v_(v) {}
    Value(Ref<GameObject> v) : v_(v) {}

    bool empty() const { return std::holds_alternative<std::monostate>(v_); }
    template <class T>
    bool holds() const {
        return std::holds_alternative<T>(v_);
    }
    /// Unboxes as T, converting between bool, int and float; throws std::invalid_argument otherwise.
    template <class T>
    T as() const;
    /// Short text for logs and traces.
    std::string describe() const;

private:
    Storage v_;
};

template <class T>
T Value::as() const {
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, double>) {
        // The cast to int drops the fraction, so 2.9f reads as 2.
        if (auto p = std::get_if<float>(&v_)) return static_cast<T>(*p);
        if (auto p = std::get_if<int>(&v_)) return static_cast<T>(*p);
        if (auto p = std::get_if<bool>(&v_)) return static_cast<T>(*p);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto p = std::get_if<std::string>(&v_)) return *p;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        if (auto p = std::get_if<Vec3>(&v_)) return *p;
    } else if constexpr (std::is_same_v<T, Ref<GameObject>>) {
        if (auto p = std::get_if<Ref<GameObject>>(&v_)) return *p;
    } else if constexpr (std::is_same_v<T, Value>) {
        return *this;
    }
    // A default-built Value holds monostate and ends here for each T except Value itself.
    throw std::invalid_argument("message argument " + describe() + " has the wrong type");
}

}  // namespace wf
