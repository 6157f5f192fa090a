#pragma once
// A projectile: straight flight without physics, removal `duration` seconds
// after start, and at once when it enters a volume tagged "Wall". Hits on
// characters are its damage carrier's business.

#include "engine/core/Core.h"

namespace wf {

class BulletShotl final : public Component {
public:
    float Speed = 20;                 ///< units/s per unit length of relativeDirection
    Vec3 relativeDirection{0, 0, 1};  ///< flight direction in the object's own frame; not normalised
    float duration = 1;               ///< lifetime, seconds of game time

    /// Calls Destroy().
    void start() override;
    /// position += rotation × relativeDirection × Speed × frame time.
    void update() override;
    /// Schedules this object's removal after `duration` seconds.
    void Destroy();
    /// A "Wall" removes the projectile now.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
