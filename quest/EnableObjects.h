#pragma once
// A pickup that switches objects on. They are switched off at level start,
// whatever the level data saved.

#include "engine/core/Core.h"

#include <vector>

namespace wf {

class EnableObjects final : public Component {
public:
    Ref<GameObject> SkillPreview;                      ///< announcement panel, shown on pickup
    std::vector<Ref<GameObject>> ActivateThisObjects;  ///< switched on by the pickup, in order
    Asset<Template> SoundEffect;                       ///< made at the pickup, unrotated

    /// Hides the announcement panel and switches the objects off.
    void start() override;
    /// The player: shows the panel, switches the objects on, makes the sound and removes the pickup.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
