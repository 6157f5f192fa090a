#pragma once
// The aim mark, drawn at its own pixel size in the middle of the screen.

#include "engine/core/Core.h"
#include "engine/core/Image.h"

namespace wf {

class Crosshair final : public Component {
public:
    Asset<Image> TextureCross;  ///< the aim mark

    /// Draws it with its top-left at (W/2 − width/2, H/2 − height/2), integer halves.
    void onGUI() override;
};

}  // namespace wf
