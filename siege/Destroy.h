#pragma once
// An object that vanishes at once when a siege projectile (tag "cub") enters it.

#include "engine/core/Component.h"

namespace wf {

class Destroy final : public Component {
public:
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
