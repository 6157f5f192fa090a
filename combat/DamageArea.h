#pragma once
// A volume that hurts the player on each entry (not while it stays inside).

#include "engine/core/Core.h"

namespace wf {

class DamageArea final : public Component {
public:
    int damage = 50;  ///< health taken from the player on each entry

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
