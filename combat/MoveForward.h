#pragma once
// Straight flight without physics, and removal `duration` seconds after start.
// Unlike BulletShotl it flies on through walls.

#include "engine/core/Core.h"

namespace wf {

class MoveForward final : public Component {
public:
    float Speed = 20;                 ///< units/s per unit length of relativeDirection
    Vec3 relativeDirection{0, 0, 1};  ///< flight direction in the object's own frame; not normalised
    float duration = 1;               ///< lifetime, seconds of game time

    /// Schedules the removal.
    void start() override;
    /// position += rotation × relativeDirection × Speed × frame time.
    void update() override;
};

}  // namespace wf
