/*
 * Turns each frame's touches and mouse state into pointer events for UI components. process feeds
 * press, move and release, which keep one entry per held pointer in pointers_; the object found at
 * the press stays its target until the release. Hits are tested against the laid-out elements, and
 * dispatch calls the handlers on the target. Separately, updateOver compares the pointers with a
 * frame and refreshes what isPressed and isHovered answer.
 */
#include "engine/ui/UiEventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiModule.h"

#include <algorithm>

namespace wf {

namespace {

bool hasHandler(const GameObject& o) {
    bool found = false;
    o.forEachComponent<Component>([&](const Component& c) {
        found = found || (c.isActiveAndEnabled() && dynamic_cast<const PointerHandler*>(&c));
    });
    return found;
}

// Walks the elements from last to first, so the topmost graphic wins.
GameObject* raycastIn(const UiFrame& frame, Vec2 point) {
    for (auto it = frame.elements.rbegin(); it != frame.elements.rend(); ++it)
        if (it->graphic->raycastTarget && it->blocksRaycasts && it->rect.contains(point))
            return &it->graphic->gameObject();
    return nullptr;
}

// Climbs only from the topmost hit. If neither it nor a parent has a handler the result is null,
// so a plain graphic in front blocks the controls behind it.
GameObject* handlerIn(const UiFrame& frame, Vec2 point) {
    for (GameObject* o = raycastIn(frame, point); o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (hasHandler(*o)) return o;
    return nullptr;
}

}  // namespace

UiEventSystem::UiEventSystem(World& world, UiModule& ui) : world_(world), ui_(ui) {}

GameObject* UiEventSystem::raycast(Vec2 point) const {
    return raycastIn(ui_.layout(), point);
}

GameObject* UiEventSystem::handlerAt(Vec2 point) const {
    return handlerIn(ui_.layout(), point);
}

GameObject* UiEventSystem::handlerNow(Vec2 point) {
    // Laid out again for each press and release: an earlier handler may have changed the UI.
    return handlerIn(ui_.layoutNow(), point);
}

bool UiEventSystem::isPressed(const GameObject& object) const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [&](const Pointer& p) { return p.over && p.target.get() == &object; });
}

bool UiEventSystem::isHovered(const GameObject& object) const {
    return hover_.get() == &object;
}

// The result points into pointers_ and is invalid once an entry is added or erased.
UiEventSystem::Pointer* UiEventSystem::find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

template <class F>
void UiEventSystem::dispatch(GameObject& target, const char* hook, F&& f) {
    // Handlers may switch things off or remove them: each is checked again before its call.
    world_.callReceivers(
        target, hook, [](Component& c) { return dynamic_cast<PointerHandler*>(&c) != nullptr; },
        [&](Component& c) { f(*dynamic_cast<PointerHandler*>(&c)); },
        [](Component& c) { return c.isActiveAndEnabled(); });
}

void UiEventSystem::press(int id, Vec2 position) {
    // A second press with an id still held first ends the old one, without a click.
    if (find(id)) release(id, position, false);
    Pointer p;
    p.id = id;
    p.pressPosition = p.position = position;
    p.target = handlerNow(position);
    p.over = static_cast<bool>(p.target);
    // Stored before the handlers run, so isPressed is already true inside onPointerDown. A press
    // that hits nothing is stored too, and sliding it onto a control later does not press that
    // control.
    pointers_.push_back(p);
    if (GameObject* t = p.target.get()) {
        const PointerEvent e{id, position, position, {0, 0}};
        dispatch(*t, "onPointerDown", [&](PointerHandler& h) { h.onPointerDown(e); });
    }
}

void UiEventSystem::move(int id, Vec2 position) {
    Pointer* p = find(id);
    if (!p || p->position == position) return;
    // Built before the stored position is overwritten, as delta is the difference: from (10, 10)
    // to (13, 10) it is (3, 0).
    const PointerEvent e{id, position, p->pressPosition, position - p->position};
    p->position = position;
    if (GameObject* t = p->target.get()) dispatch(*t, "onDrag", [&](PointerHandler& h) { h.onDrag(e); });
}

void UiEventSystem::release(int id, Vec2 position, bool click) {
    Pointer* found = find(id);
    if (!found) return;
    // Copied and erased before any handler runs: isPressed no longer counts this pointer in
    // onPointerUp, and a handler that causes another press or release cannot invalidate the data
    // used here.
    const Pointer p = *found;
    std::erase_if(pointers_, [&](const Pointer& q) { return q.id == id; });
    GameObject* t = p.target.get();
    if (!t) return;
    const PointerEvent e{id, position, p.pressPosition, position - p.position};
    dispatch(*t, "onPointerUp", [&](PointerHandler& h) { h.onPointerUp(e); });
    // The target is read again because onPointerUp may have removed it, and the hit test is
    // repeated on a new layout.
    if (click && p.target.get() && handlerNow(position) == p.target.get())
        dispatch(*p.target, "onPointerClick", [&](PointerHandler& h) { h.onPointerClick(e); });
}

void UiEventSystem::process(const Input& input) {
    std::vector<int>& seen = seen_;
    seen.clear();
    for (const Touch& t : input.touches()) {
        const Vec2 pos = input.toTopLeft(t.position);
        seen.push_back(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began:
                press(t.fingerId, pos);
                break;
            case TouchPhase::Moved:
                move(t.fingerId, pos);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                release(t.fingerId, pos, true);
                break;
            case TouchPhase::Cancelled:
                release(t.fingerId, pos, false);
                break;
        }
    }

    const bool mouse = !input.mouseAsTouch();
    const Vec2 m = input.mousePositionTopLeft();
    if (mouse) {
        const bool down = input.getMouseButtonDown(0), up = input.getMouseButtonUp(0),
                   held = input.getMouseButton(0);
        // Held at the end of the frame means the release came first. With down and up but not
        // held, the branch below presses and then releases, so a quick click is not lost.
        if (down && up && held) {  // let go and pressed again within the frame
            release(PointerEvent::kMousePointer, m, true);
            press(PointerEvent::kMousePointer, m);
        } else {
            if (down)
                press(PointerEvent::kMousePointer, m);
            else
                move(PointerEvent::kMousePointer, m);
            if (up) release(PointerEvent::kMousePointer, m, true);
        }
        if (held) seen.push_back(PointerEvent::kMousePointer);
    }

    // A pointer that vanished without an end (input reset, focus lost) lets go without a click.
    std::vector<int>& stale = stale_;
    // Collected first, since release erases from pointers_ and would break the loop over it. A
    // mouse press still tracked when mouseAsTouch is switched on also ends here, unless a touch
    // has its id.
    stale.clear();
    for (const Pointer& p : pointers_)
        if (std::find(seen.begin(), seen.end(), p.id) == seen.end()) stale.push_back(p.id);
    for (int id : stale) release(id, find(id)->position, false);
}

bool UiEventSystem::tracksPointers(const Input& input) const {
    return !pointers_.empty() || !input.mouseAsTouch();
}

void UiEventSystem::updateOver(const UiFrame* frame, const Input& input) {
    if (!frame || !tracksPointers(input)) {
        hover_ = nullptr;
        return;
    }
    // Sliding off the target clears over but keeps the target, so drags continue and the pressed
    // state returns when the pointer comes back.
    for (Pointer& p : pointers_) p.over = p.target && handlerIn(*frame, p.position) == p.target.get();
    hover_ = !input.mouseAsTouch() ? handlerIn(*frame, input.mousePositionTopLeft()) : nullptr;
}

}  // namespace wf
