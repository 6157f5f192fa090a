#pragma once
// Removes its own object a fixed time after it starts (level start or creation).

#include "engine/core/Component.h"

namespace wf {

class DestroyThis final : public Component {
public:
    float LifeTime = 0;  ///< seconds; 0 removes the object at the end of its first frame

    void start() override;
};

}  // namespace wf
