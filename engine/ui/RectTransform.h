#pragma once
// Where a retained UI element sits: a rectangle anchored to its parent's
// rectangle (the nearest ancestor laid out by the UI, or the canvas, which is
// the whole screen).
//
// Layout is in canvas units with the origin at the bottom-left and y up, the
// way UI layouts are usually authored; the canvas scaler turns units into
// screen pixels. The object's Transform only gives the hierarchy:
// its position does not move UI elements. An object under a canvas without a
// RectTransform fills its parent's rectangle.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

namespace wf {

class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f,
                   0.5f};  ///< lower-left anchor, fraction of the parent rectangle (0, 0 its bottom-left)
    Vec2 anchorMax{0.5f, 0.5f};  ///< upper-right anchor, fraction of the parent rectangle
    Vec2 pivot{0.5f, 0.5f};  ///< point of the rectangle that anchoredPosition places, fraction of its size
    Vec2 anchoredPosition{0, 0};  ///< pivot offset from the anchors' reference point, canvas units, y up
    Vec2 sizeDelta{100, 100};     ///< size minus the span between the anchors, canvas units

    /// This rectangle inside `parent` (both canvas units, x, y the lower-left corner, y up).
    Rect placeIn(const Rect& parent) const;
    /// The rectangle now, in canvas units (lower-left corner, y up).
    Rect rect() const;
    /// The rectangle now, in screen pixels with the origin top-left and y down, as drawn.
    Rect screenRect() const;
    /// The pivot now, in screen pixels (origin top-left, y down).
    Vec2 screenPivot() const;
    /// Moves the element so that its pivot lies on `pixels` (screen, origin top-left, y down), by
    /// changing anchoredPosition within its parent as it is now; anchors and size stay.
    void setScreenPosition(Vec2 pixels);
    /// Screen pixels per canvas unit (1 outside a canvas).
    float canvasScale() const;
};

}  // namespace wf
