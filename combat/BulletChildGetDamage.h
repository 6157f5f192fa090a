#pragma once
// A child carrier that deals its master's rolled damage for its master's side.

#include "engine/core/Core.h"

namespace wf {

class BulletChildGetDamage final : public Component {
public:
    Ref<GameObject> master;  ///< the parent carrier, with a BulletStatus

    /// Copies totalDamage and shooterTag from master's BulletStatus into this object's.
    void start() override;
};

}  // namespace wf
