/*
 * Registers the canvas with the world's UI module while it is enabled, and converts screen pixels
 * to canvas units: at scale 2, a 1600x1200 screen is 800x600 units.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiModule.h"

namespace wf {

void Canvas::onEnable() {
    sequence_ = uiOf(world()).addCanvas(*this);
}

void Canvas::onDisable() {
    uiOf(world()).removeCanvas(*this);
}

float Canvas::scaleFactor(Vec2 screen) const {
    // A disabled scaler counts as no scaler at all.
    if (auto scaler = getComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->scaleFor(screen);
    return 1;
}

Rect Canvas::rect(Vec2 screen) const {
    const float s = scaleFactor(screen);
    return {0, 0, screen.x / s, screen.y / s};
}

namespace {
const Registration<Canvas> kCanvas("Canvas", [](auto& t) { t.field("sortingOrder", &Canvas::sortingOrder); });
}  // namespace

}  // namespace wf
