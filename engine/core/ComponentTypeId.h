#pragma once
// Small integer ids for component classes, so that looking a component up by its class is a
// compare (and, for a base class, one table read) instead of a dynamic_cast walk.

#include <atomic>
#include <cstdint>
#include <typeinfo>

namespace wf::detail {

/// The id of a class: given the first time the class is attached or looked up, the same for the
/// rest of the process. Ids start at 1.
std::uint32_t componentTypeIdOf(const std::type_info& type);

template <class T>
std::uint32_t componentTypeId() {
    static const std::uint32_t id = componentTypeIdOf(typeid(T));
    return id;
}

/// Whether an object of class `concrete` is a `wanted`: 0 not known yet, 1 yes, 2 no. Null when
/// an id is past the table (the caller then asks dynamic_cast every time).
std::atomic<std::uint8_t>* componentIsA(std::uint32_t concrete, std::uint32_t wanted);

}  // namespace wf::detail
