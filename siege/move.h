#pragma once
// A plain mover: walks its object forward for ever.

#include "engine/core/Component.h"

namespace wf {

class move final : public Component {
public:
    float MoveSpeed = 0;  ///< units per second along the object's forward axis

    void update() override;
};

}  // namespace wf
