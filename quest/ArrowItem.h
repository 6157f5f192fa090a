#pragma once
// A quiver pickup: the touch controller (CameraRelativeControlMy) of the
// player walking into it gains ArrowsCount arrows, shown on its counter.

#include "engine/core/Core.h"

namespace wf {

class ArrowItem final : public Component {
public:
    Asset<Template> SoundPref;  ///< made at the pickup, with its rotation
    int ArrowsCount = 5;        ///< arrows given

    /// The player: adds the arrows, writes the counter, makes the sound and removes the pickup.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
