#pragma once
// A pickup that gives the player the key of a DoorKeyUI prompt.

#include "engine/core/Core.h"
#include "quest/DoorKeyUI.h"

namespace wf {

class KeySkill final : public Component {
public:
    Ref<DoorKeyUI> DoorInterface;  ///< the prompt whose key is given
    Ref<GameObject> SkillPreview;  ///< announcement panel, shown on pickup
    Asset<Template> SoundEffect;   ///< made at the pickup, unrotated

    /// Hides the announcement panel.
    void start() override;
    /// The player: sets HaveKey, shows the panel, makes the sound and removes the pickup.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
