#pragma once
// Whether an attack is physical or magic; stored as a 32-bit integer in level data.

#include <cstdint>

namespace wf {

enum class AtkType : std::int32_t {
    Physic = 0,  ///< takes health through Status::OnDamage
    Magic = 1,   ///< leaves health alone (the health component has no magic damage)
};

}  // namespace wf
