#pragma once
// Applies the stored sound volume and locks the cursor when a level starts;
// Escape returns to the main menu with the cursor free again.

#include "engine/core/Component.h"

namespace wf {

class SoundSettings final : public Component {
public:
    /// Listener volume = the stored "SliderSound" (1.0 on a fresh store), then the cursor is locked.
    void start() override;
    /// Escape loads the menu (scene 0) and unlocks the cursor.
    void update() override;
};

}  // namespace wf
