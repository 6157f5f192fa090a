/*
 * Places, hit-tests and draws a textured rectangle that is registered with the UI while enabled.
 * Both the hit test and the drawing start from screenRectBottomLeft; drawing then flips y through
 * screenRect.
 */
#include "engine/ui/GUITexture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/ui/UiModule.h"

namespace wf {

void GUITexture::onEnable() {
    sequence_ = uiOf(world()).addGuiTexture(*this);
}

void GUITexture::onDisable() {
    uiOf(world()).removeGuiTexture(*this);
}

Rect GUITexture::screenRectBottomLeft() const {
    const Vec2 screen = uiOf(world()).screenSize();
    const Vec3 p = transform().position();
    // On an 800×600 screen, position (0.5, 0) with inset {-32, 10, 64, 64} gives {368, 10, 64,
    // 64}; screenRect turns its y into 600 - (10 + 64) = 526.
    return {pixelInset.x + p.x * screen.x, pixelInset.y + p.y * screen.y, pixelInset.width,
            pixelInset.height};
}

Rect GUITexture::screenRect() const {
    const Rect r = screenRectBottomLeft();
    return {r.x, uiOf(world()).screenSize().y - (r.y + r.height), r.width, r.height};
}

bool GUITexture::hitTest(Vec2 p) const {
    if (!isActiveAndEnabled()) return false;
    const Rect r = screenRectBottomLeft();
    // The right and top edges are outside, so two textures sharing an edge are not both hit there.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

void GUITexture::draw(DrawList& out) const {
    if (color.a <= 0) return;
    DrawCommand& c = out.add();
    c.kind = texture ? DrawCommand::Kind::Image : DrawCommand::Kind::Rect;
    c.rect = screenRect();
    c.color = color;
    c.image = texture.shared();
    c.source.assign("GUITexture:").append(gameObject().name());
}

namespace {
const Registration<GUITexture> kGuiTexture("GUITexture",
                                           [](auto& t) { WF_FIELDS(t, texture, color, pixelInset); });
}  // namespace

}  // namespace wf
