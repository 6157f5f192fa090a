#pragma once
// A pickup that switches objects off. They are switched on at level start,
// whatever the level data saved.

#include "engine/core/Core.h"

#include <vector>

namespace wf {

class DisableObjects final : public Component {
public:
    Ref<GameObject> SkillPreview;                      ///< announcement panel, shown on pickup
    std::vector<Ref<GameObject>> ActivateThisObjects;  ///< switched off by the pickup, in order
    Asset<Template> SoundEffect;                       ///< made at the pickup, unrotated

    /// Hides the announcement panel and switches the objects on.
    void start() override;
    /// The player: shows the panel, switches the objects off, makes the sound and removes the pickup.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
