/*
 * Computes a UI element's rectangle from its anchors and converts between canvas units and screen
 * pixels. The rectangle is not stored here: each query asks UiLayout again with the current screen
 * size, so a changed field shows in the next call.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Registry.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiModule.h"

namespace wf {

// With parent {0, 0, 800, 600} and the default fields, both x anchors fall on 400, the width is 0
// + 100 and the left edge 400 - 0.5 * 100 = 350.
Rect RectTransform::placeIn(const Rect& parent) const {
    const float minX = parent.x + anchorMin.x * parent.width, maxX = parent.x + anchorMax.x * parent.width;
    const float minY = parent.y + anchorMin.y * parent.height, maxY = parent.y + anchorMax.y * parent.height;
    const float w = maxX - minX + sizeDelta.x, h = maxY - minY + sizeDelta.y;
    const float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    const float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    return {pivotX - pivot.x * w, pivotY - pivot.y * h, w, h};
}

Rect RectTransform::rect() const {
    return UiLayout::canvasRect(gameObject(), uiOf(world()).screenSize());
}

Rect RectTransform::screenRect() const {
    const Vec2 screen = uiOf(world()).screenSize();
    return UiLayout::toScreen(UiLayout::canvasRect(gameObject(), screen),
                              UiLayout::scaleOf(gameObject(), screen), screen);
}

Vec2 RectTransform::screenPivot() const {
    const Rect r = screenRect();
    // Screen rectangles grow downward, the pivot's y fraction upward.
    return {r.x + pivot.x * r.width, r.y + (1 - pivot.y) * r.height};
}

// Works because placeIn moves the pivot one for one with anchoredPosition. At scale 2, a move of
// 10 pixels right and 10 down adds (5, -5).
void RectTransform::setScreenPosition(Vec2 pixels) {
    const float s = canvasScale();
    const Vec2 d = pixels - screenPivot();
    // Screen y grows downward, canvas y upward.
    anchoredPosition += Vec2{d.x / s, -d.y / s};
}

float RectTransform::canvasScale() const {
    return UiLayout::scaleOf(gameObject(), uiOf(world()).screenSize());
}

namespace {
const Registration<RectTransform> kRectTransform("RectTransform", [](auto& t) {
    WF_FIELDS(t, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
});
}  // namespace

}  // namespace wf
