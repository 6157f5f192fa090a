#pragma once
// A healing pickup: the player walking into it regains health (up to the
// maximum); a sound object is cloned where it was and the pickup goes.

#include "engine/core/Core.h"

namespace wf {

class HealingPotion final : public Component {
public:
    int giveHealth = 55;          ///< health restored
    Asset<Template> healthSound;  ///< sound object cloned at the pickup; must be set

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
