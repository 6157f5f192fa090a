#pragma once
// A pickup that multiplies the player's movement speeds: it sends
// "SetNewMoveSpeed" with MovementMultiplier to the player.

#include "engine/core/Core.h"

namespace wf {

class MoveSpeedSkill final : public Component {
public:
    Ref<GameObject> playerTR;      ///< runtime: the object tagged "Player", from the start hook
    Ref<GameObject> SkillPreview;  ///< announcement panel, shown on pickup
    Asset<Template> SoundEffect;   ///< made at the pickup, unrotated
    float MovementMultiplier = 2;  ///< factor on the forward, sideways and backward speed limits

    /// Finds the player and hides the announcement panel.
    void start() override;
    /// The player: shows the panel, makes the sound, speeds the player up and removes the pickup.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
