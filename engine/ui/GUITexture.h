#pragma once
// A screen-space texture with hit testing, outside any canvas: on-screen fire
// buttons, menu buttons and the touch joystick's knob.
//
// Its rectangle is pixelInset in screen pixels with the origin at the
// bottom-left and y up (the convention of touch positions), moved by the
// object's position × the screen size (x and y of the position are fractions
// of the screen; z orders the textures, larger on top). The object's scale is
// not used. The colour tints the texture; white leaves it as it is.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectField.h"

namespace wf {

class GUITexture final : public Component {
public:
    Asset<Image> texture;  ///< none: a plain rectangle in the colour
    Color color{1, 1, 1, 1};
    Rect pixelInset{0, 0, 0, 0};  ///< x, y the lower-left corner; pixels, origin bottom-left, y up

    void onEnable() override;
    void onDisable() override;

    /// The rectangle on screen: pixels, x, y its lower-left corner, origin bottom-left, y up.
    Rect screenRectBottomLeft() const;
    /// The same rectangle in GUI pixels (origin top-left, y down), as drawn.
    Rect screenRect() const;
    /// Whether a screen point (pixels, origin bottom-left, as Touch::position) lies inside; false while
    /// switched off.
    bool hitTest(Vec2 screenPoint) const;
    /// Appends its draw command.
    void draw(DrawList& out) const;
    /// Order in which textures were switched on, for ties of depth.
    long sequence() const { return sequence_; }

private:
    long sequence_ = 0;
};

}  // namespace wf
