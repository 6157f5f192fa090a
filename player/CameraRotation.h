#pragma once
// Keeps the screen in whichever landscape orientation the device is held.

#include "engine/core/Component.h"

namespace wf {

class CameraRotation final : public Component {
public:
    /// Landscape-left or -right device orientation sets the same screen orientation; any other keeps it.
    void update() override;
};

}  // namespace wf
