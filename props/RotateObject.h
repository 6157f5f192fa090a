#pragma once
// Spins a prop (a coin, a windmill) at a constant angular speed about its own axes.

#include "engine/core/Component.h"

namespace wf {

class RotateObject final : public Component {
public:
    float rotateX = 0;  ///< degrees per second about the local x axis
    float rotateY = 5;  ///< degrees per second about the local y axis
    float rotateZ = 0;  ///< degrees per second about the local z axis

    /// Rotates by (rotateX, rotateY, rotateZ) × frame time, in degrees, about the local axes.
    void update() override;
};

}  // namespace wf
