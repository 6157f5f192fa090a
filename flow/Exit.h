#pragma once
// Returns a level to the main menu on Escape, and through an optional
// on-screen texture button drawn in the GUI pass.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Image.h"
#include "engine/ui/GUIStyle.h"

namespace wf {

class Exit final : public Component {
public:
    bool Show = false;     ///< draw the on-screen button; Escape works either way
    Asset<Image> texture;  ///< the button's picture
    float x = 150;         ///< button width, pixels
    float y = 30;          ///< button height, pixels
    GUIStyle style;        ///< look of the clickable area over the picture

    /// Escape loads the menu (scene 0).
    void update() override;
    /// Draws the picture and the button at (25, 25, x, y); a click loads the menu.
    void onGUI() override;
};

}  // namespace wf
