#pragma once
// Returns to the main menu when a finger lands on the screen-space GUI texture
// of this object.

#include "engine/core/Component.h"

namespace wf {

class BackToMenu final : public Component {
public:
    /// Each touch that began this frame inside this object's GUITexture loads the menu (scene 0).
    void update() override;
};

}  // namespace wf
