#pragma once
// A screen-space overlay that retained UI elements below it draw on. Canvases
// draw in order of sortingOrder (ties: the one switched on first draws first);
// later ones lie on top and get touches first. A canvas inside another canvas
// is part of the outer one and laid out like any element.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

namespace wf {

class Canvas final : public Component {
public:
    int sortingOrder = 0;

    void onEnable() override;
    void onDisable() override;

    /// Screen pixels per canvas unit on a screen of this size: the CanvasScaler's, else 1.
    float scaleFactor(Vec2 screen) const;
    /// The canvas's own rectangle in canvas units: the whole screen.
    Rect rect(Vec2 screen) const;
    /// Order in which canvases were switched on, for ties of sortingOrder.
    long sequence() const { return sequence_; }

private:
    long sequence_ = 0;
};

}  // namespace wf
