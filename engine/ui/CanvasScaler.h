#pragma once
// How a canvas on the same object turns canvas units into screen pixels.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace wf {

enum class UiScaleMode {
    ConstantPixelSize,    ///< one unit is scaleFactor pixels
    ScaleWithScreenSize,  ///< the reference resolution is stretched to the screen
};

class CanvasScaler final : public Component {
public:
    UiScaleMode uiScaleMode = UiScaleMode::ConstantPixelSize;
    float scaleFactor = 1;               ///< ConstantPixelSize: pixels per unit
    Vec2 referenceResolution{800, 600};  ///< ScaleWithScreenSize: the layout's design size, units
    float matchWidthOrHeight = 0;  ///< ScaleWithScreenSize: 0 follows the width, 1 the height, between blends

    void awake() override;
    /// Pixels per canvas unit for a screen of this size. Settings that are not positive count as 1.
    float scaleFor(Vec2 screen) const;
};

}  // namespace wf
