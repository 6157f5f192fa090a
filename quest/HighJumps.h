#pragma once
// A pickup that sets the player's jump height: it sends "SetNewHeight" with
// NewHeight to the player.

#include "engine/core/Core.h"

namespace wf {

class HighJumps final : public Component {
public:
    Ref<GameObject> playerTR;      ///< runtime: the object tagged "Player", from the start hook
    float NewHeight = 0;           ///< units: the new base and extra jump height
    Ref<GameObject> SkillPreview;  ///< announcement panel, shown on pickup
    Asset<Template> SoundEffect;   ///< made at the pickup, unrotated

    /// Finds the player and hides the announcement panel.
    void start() override;
    /// The player: shows the panel, sets the height, makes the sound and removes the pickup.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
