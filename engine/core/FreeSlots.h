#pragma once
// Index reuse for arrays of slots: an index given back is handed out again before the array
// grows, so ids stay small and a steady world allocates nothing.

#include <cstdint>
#include <vector>

namespace wf {

/// A free index of `slots`: the last one given back to `free`, else a new slot at the end.
template <class Slots>
std::uint32_t takeFreeSlot(std::vector<std::uint32_t>& free, Slots& slots) {
    if (!free.empty()) {
        const std::uint32_t index = free.back();
        free.pop_back();
        return index;
    }
    slots.emplace_back();
    return static_cast<std::uint32_t>(slots.size() - 1);
}

}  // namespace wf
