#include "engine/core/ComponentTypeId.h"

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace wf::detail {
namespace {

// Enough for every component class of the game and its tests; past it lookups still work.
constexpr std::uint32_t kTableSide = 1024;

struct TypeIds {
    std::mutex mutex;
    std::unordered_map<std::type_index, std::uint32_t> ids;
    // Zero-filled on first use; each cell is written once, always with the same answer.
    std::unique_ptr<std::atomic<std::uint8_t>[]> isA {
        new std::atomic<std::uint8_t>[ kTableSide * kTableSide ]()
    };
};

TypeIds& typeIds() {
    static TypeIds t;
    return t;
}

}  // namespace

std::uint32_t componentTypeIdOf(const std::type_info& type) {
    TypeIds& t = typeIds();
    std::lock_guard lock(t.mutex);
    auto [it, added] = t.ids.try_emplace(std::type_index(type), std::uint32_t(t.ids.size() + 1));
    return it->second;
}

std::atomic<std::uint8_t>* componentIsA(std::uint32_t concrete, std::uint32_t wanted) {
    if (concrete >= kTableSide || wanted >= kTableSide) return nullptr;
    return &typeIds().isA[std::size_t(concrete) * kTableSide + wanted];
}

}  // namespace wf::detail
