/*
 * Turns a pointer's drag on a UI knob into whole-pixel offsets and sends them as named messages.
 * onPointerDown() claims the pointer and works out where rest lies on screen, onDrag() measures
 * from that point, and onPointerUp() or onDisable() lets go and recentres. The pointer handlers
 * only store offsets; messages go out from update() and ResetJoysticPos().
 */
#include "engine/controls/DragJoystick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace wf {

void DragJoystick::awake() {
    if (auto rt = getComponent<RectTransform>())
        rest_ = rt->anchoredPosition;
    else
        world().log().error("DragJoystick on '" + gameObject().name() +
                            "' needs a RectTransform to move as its knob");
}

void DragJoystick::update() {
    send();
}

void DragJoystick::send() {
    if (GameObject* p = player.get()) {
        p->sendMessage(kSetYJoystickVale, static_cast<float>(offsetY));
        p->sendMessage(kSetXJoystickVale, static_cast<float>(offsetX));
    }
    if (GameObject* k = Katapulta.get()) {
        k->sendMessage(kCamRotX, static_cast<float>(offsetX) / 100.0f);
        k->sendMessage(kCamRotY, static_cast<float>(offsetY) / 100.0f);
    }
}

void DragJoystick::recentre() {
    offsetX = offsetY = 0;
    // Relies on awake() having stored rest_ before the knob is moved.
    if (auto rt = getComponent<RectTransform>()) rt->anchoredPosition = rest_;
}

void DragJoystick::onDisable() {
    // A hidden knob gets no release; without this it would keep steering.
    pointer_ = kNoPointer;
    recentre();
}

void DragJoystick::onPointerDown(const PointerEvent& e) {
    auto rt = getComponent<RectTransform>();
    // While one pointer holds the knob, a second press is ignored and cannot replace the rest
    // point.
    if (held() || !rt) return;
    pointer_ = e.pointerId;
    // The rest point on screen, wherever the knob happens to be now.
    const float s = rt->canvasScale();
    const Vec2 off = rt->anchoredPosition - rest_;
    // Canvas y grows upward and screen y downward, hence the minus. At scale 2, a knob 10 units
    // right of and 5 above rest is 20 pixels right and 10 up, and this undoes both.
    restScreen_ = rt->screenPivot() - Vec2{off.x * s, -off.y * s};
}

void DragJoystick::onDrag(const PointerEvent& e) {
    auto rt = getComponent<RectTransform>();
    if (e.pointerId != pointer_ || !rt) return;
    // A negative range counts as 0, since std::clamp needs its low bound no higher than its high
    // one.
    const float range = static_cast<float>(std::max(0, MovementRange));
    const Vec2 d = e.position - restScreen_;
    // Clamping to whole bounds first and truncating after gives the same whole pixels.
    offsetX = static_cast<int>(std::clamp(d.x, -range, range));
    offsetY = static_cast<int>(std::clamp(-d.y, -range, range));
    const float s = rt->canvasScale();
    // Offsets are screen pixels but the anchor is in canvas units: 100 pixels at scale 2 move the
    // knob 50 units.
    rt->anchoredPosition = rest_ + Vec2{static_cast<float>(offsetX) / s, static_cast<float>(offsetY) / s};
}

void DragJoystick::onPointerUp(const PointerEvent& e) {
    if (e.pointerId != pointer_) return;
    pointer_ = kNoPointer;
    recentre();
}

void DragJoystick::ResetJoysticPos() {
    recentre();
    send();
}

namespace {
const Registration<DragJoystick> kDragJoystick("DragJoystick", [](auto& t) {
    WF_FIELDS(t, MovementRange, player, Katapulta);
    WF_STATE(t, offsetX, offsetY);
    WF_OPS(t, ResetJoysticPos);
});
}  // namespace

}  // namespace wf
