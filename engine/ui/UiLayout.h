#pragma once
// Laying out the retained UI: which canvas an object belongs to, its
// rectangle, and every graphic to draw in drawing order.

#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

#include <vector>

namespace wf {

class Canvas;
class GameObject;
class Graphic;
class Selectable;

/// One graphic as laid out now.
struct UiElement {
    Graphic* graphic = nullptr;
    Rect rect;                   ///< screen pixels, origin top-left
    float alpha = 1;             ///< product of the canvas groups' alpha
    float scale = 1;             ///< pixels per canvas unit
    bool blocksRaycasts = true;  ///< the canvas groups let touches hit it
};

/// The retained UI of one moment.
struct UiFrame {
    std::vector<UiElement> elements;       ///< drawing order: later lies on top
    std::vector<Selectable*> selectables;  ///< active and enabled, in the same walk order
    std::vector<const Canvas*> order;      ///< the canvases in drawing order (collect's scratch)
};

class UiLayout {
public:
    /// The topmost object at or above `object` with a Canvas component, or null.
    static Canvas* rootCanvas(const GameObject& object);
    /// Rectangle of an object in canvas units (lower-left corner, y up); outside any canvas the screen in
    /// pixels.
    static Rect canvasRect(const GameObject& object, Vec2 screen);
    /// Pixels per canvas unit for the object's root canvas (1 outside any canvas).
    static float scaleOf(const GameObject& object, Vec2 screen);
    /// A canvas rectangle in screen pixels with the origin top-left and y down.
    static Rect toScreen(const Rect& canvasRect, float scale, Vec2 screen);
    /// Every active, enabled graphic of the given canvases that are active,
    /// enabled root canvases, canvases in order of sortingOrder then sequence.
    static UiFrame collect(const std::vector<Canvas*>& canvases, Vec2 screen);
    /// The same into `out`, reusing its storage: a layout like the last one allocates nothing.
    static void collect(const std::vector<Canvas*>& canvases, Vec2 screen, UiFrame& out);
};

}  // namespace wf
