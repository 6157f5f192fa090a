#pragma once
// Moves a prop (a platform, a floating pickup) back and forth along a fixed vector: it travels one
// way for about `duration` seconds (plus the frame in which the turn is seen), then back. Uneven
// frame times make the legs differ slightly, so the prop may drift; nothing corrects that.

#include "engine/core/Component.h"

namespace wf {

class UpDownObject final : public Component {
public:
    float moveX = 0;     ///< velocity along the local x axis, units per second; its sign flips at each turn
    float moveY = 5;     ///< velocity along the local y axis, units per second
    float moveZ = 0;     ///< velocity along the local z axis, units per second
    float wait = 0;      ///< runtime: seconds on the current leg
    float duration = 1;  ///< length of a leg, seconds; 0 turns every frame (the prop only jitters)

    /// Moves by the velocity × frame time along the local axes, then counts the leg or turns round.
    void update() override;
};

}  // namespace wf
