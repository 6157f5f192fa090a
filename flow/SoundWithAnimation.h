#pragma once
// Spawns a sound object once per length of its object's default animation
// clip, so a looping animation gets its sound on every loop.

#include "engine/core/Core.h"

namespace wf {

class SoundWithAnimation final : public Component {
public:
    Asset<Template> SoundEffect;  ///< sound object spawned at this object's pose

    float _timer = 0;  ///< runtime: seconds until the next sound
    float Timer = 0;   ///< runtime: the period, the default clip's length in seconds

    /// Both timers take the length of the default clip of this object's Animation.
    void start() override;
    /// Counts down; at 0 or below restarts the period (dropping the overshoot) and spawns SoundEffect.
    void update() override;
};

}  // namespace wf
