/*
 * Flattens canvas hierarchies into lists for drawing and hit testing. collect() sorts the
 * canvases, then walks each root canvas depth-first, handing rectangles down in canvas units and
 * converting them to pixels for each object. canvasRect() finds one object's rectangle the other
 * way, by climbing to its root canvas and placing each level on the way back.
 */
#include "engine/ui/UiLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <algorithm>

namespace wf {

namespace {

const GameObject* parentOf(const GameObject& o) {
    const Transform* p = o.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// An object without a RectTransform takes its parent's rectangle unchanged.
Rect placeChild(const GameObject& o, const Rect& parent) {
    auto rt = o.getComponent<RectTransform>();
    return rt ? rt->placeIn(parent) : parent;
}

// `effect` is a copy, so a group changes this object and its descendants but not its siblings.
void walk(const GameObject& o, const Rect& rect, CanvasGroup::Effect effect, float scale, Vec2 screen,
          UiFrame& out) {
    o.forEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
        if (g.enabled()) effect = g.combine(effect);
    });
    const Rect onScreen = UiLayout::toScreen(rect, scale, screen);
    o.forEachComponent<Graphic>([&](Graphic& g) {
        if (g.isActiveAndEnabled())
            out.elements.push_back({&g, onScreen, effect.alpha, scale, effect.blocksRaycasts});
    });
    o.forEachComponent<Selectable>([&](Selectable& s) {
        if (s.isActiveAndEnabled()) out.selectables.push_back(&s);
    });
    for (const Transform* child : o.transform().children()) {
        const GameObject& c = child->gameObject();
        if (c.activeInHierarchy() && c.alive()) walk(c, placeChild(c, rect), effect, scale, screen, out);
    }
}

}  // namespace

Canvas* UiLayout::rootCanvas(const GameObject& object) {
    Canvas* root = nullptr;
    // Climbs on after a hit, so the last canvas found, the topmost, wins.
    for (const GameObject* o = &object; o; o = parentOf(*o))
        if (auto c = o->getComponent<Canvas>()) root = c.get();
    return root;
}

Rect UiLayout::canvasRect(const GameObject& object, Vec2 screen) {
    // A nested canvas fails this test and is placed like an ordinary child.
    if (auto c = object.getComponent<Canvas>(); c && rootCanvas(object) == c.get()) return c->rect(screen);
    const GameObject* parent = parentOf(object);
    const Rect outer = parent ? canvasRect(*parent, screen) : Rect{0, 0, screen.x, screen.y};
    return placeChild(object, outer);
}

float UiLayout::scaleOf(const GameObject& object, Vec2 screen) {
    const Canvas* c = rootCanvas(object);
    return c ? c->scaleFactor(screen) : 1;
}

// Flips y: at scale 2 on a 600-pixel-high screen, y 20 with height 50 gives a top edge of 600 - 70
// * 2 = 460.
Rect UiLayout::toScreen(const Rect& r, float scale, Vec2 screen) {
    return {r.x * scale, screen.y - (r.y + r.height) * scale, r.width * scale, r.height * scale};
}

UiFrame UiLayout::collect(const std::vector<Canvas*>& canvases, Vec2 screen) {
    UiFrame out;
    collect(canvases, screen, out);
    return out;
}

void UiLayout::collect(const std::vector<Canvas*>& canvases, Vec2 screen, UiFrame& out) {
    out.elements.clear();
    out.selectables.clear();
    // A handful of canvases: an insertion sort keeps ties in order without a merge buffer.
    std::vector<const Canvas*>& order = out.order;
    order.assign(canvases.begin(), canvases.end());
    const auto before = [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->sequence() < b->sequence();
    };
    for (size_t i = 1; i < order.size(); ++i)
        for (size_t j = i; j > 0 && before(order[j], order[j - 1]); --j) std::swap(order[j], order[j - 1]);
    for (const Canvas* c : order) {
        // A nested canvas is skipped because its root's walk already reaches it; walking it again
        // would list its graphics twice.
        if (!c->isActiveAndEnabled() || rootCanvas(c->gameObject()) != c) continue;
        const GameObject* above = parentOf(c->gameObject());
        // The walk starts at the canvas object, so groups on its ancestors have to be brought in
        // here.
        const CanvasGroup::Effect outer = above ? CanvasGroup::effectOn(*above) : CanvasGroup::Effect{};
        walk(c->gameObject(), c->rect(screen), outer, c->scaleFactor(screen), screen, out);
    }
}

}  // namespace wf
