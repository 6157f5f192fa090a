/*
 * Keeps a slider's value, its visuals and its listeners in step. Pointer events are mapped by
 * dragTo to a value along the track and go through setValue; that call, enabling and direct writes
 * noticed by update all end in apply. There the value is clamped, stored in both value and
 * applied_, shown through the anchors of fill and handle, and announced if it changed and
 * notification is wanted.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace wf {

namespace {
bool horizontal(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
}
bool reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

void Slider::awake() {
    Selectable::awake();
    // Written as a negation so that a NaN limit is reported too.
    if (!(minValue <= maxValue))
        world().log().error("Slider '" + gameObject().name() + "': minValue " + std::to_string(minValue) +
                            " is above maxValue " + std::to_string(maxValue) +
                            "; the range is taken the other way round");
}

float Slider::clampValue(float v) const {
    // std::clamp needs its limits in order, so a range given as 10 to 0 is used as 0 to 10.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would pass through the clamp; it and both infinities become the lower limit.
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = roundToEven(v);  // halves to even, as game maths rounds
    return v;
}

// Records the starting value as applied without running handlers, so the next update does not take
// it for a change.
void Slider::onEnable() {
    apply(value, false);
}

void Slider::update() {
    if (value != applied_) apply(value, true);
}

void Slider::setValue(float v) {
    apply(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    apply(v, false);
}

void Slider::apply(float v, bool notify) {
    const float next = clampValue(v);
    // Compared before applied_ is overwritten. Both fields are set before any handler runs, so a
    // handler that sets the same value again finds no change and the recursion ends.
    const bool changed = next != applied_;
    value = applied_ = next;
    updateVisuals();
    if (!changed || !notify) return;
    // Copies, so that handlers may add or clear listeners while these loops run.
    const std::vector<PersistentCall> calls = onValueChanged;
    const auto listeners = listeners_;
    const std::string name = gameObject().name();
    for (size_t i = 0; i < calls.size(); ++i)
        calls[i].invoke(world(), Value(next),
                        "Slider '" + name + "' onValueChanged[" + std::to_string(i) + "]");
    for (const auto& l : listeners) l(next);
}

float Slider::normalizedValue() const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    return hi > lo ? (value - lo) / (hi - lo) : 0;
}

// Only the anchors along the slider's axis are written. At n = 0.25 the fill spans 0 to 0.25, or
// 0.75 to 1 when reversed, with the handle at 0.25 or 0.75.
void Slider::updateVisuals() {
    const float n = normalizedValue();
    const int axis = horizontal(direction) ? 0 : 1;
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin[axis] = reversed(direction) ? 1 - n : 0;
        fill->anchorMax[axis] = reversed(direction) ? 1 : n;
    }
    if (RectTransform* handle = handleRect.get())
        handle->anchorMin[axis] = handle->anchorMax[axis] = reversed(direction) ? 1 - n : n;
}

Rect Slider::dragArea() const {
    // The handle moves within its parent, so that is the track the pointer maps onto.
    for (const Ref<RectTransform>* r : {&handleRect, &fillRect})
        if (RectTransform* rt = r->get())
            if (Transform* p = rt->gameObject().transform().parent())
                if (auto area = p->gameObject().getComponent<RectTransform>()) return area->screenRect();
    if (auto own = getComponent<RectTransform>()) return own->screenRect();
    return {};
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (!isInteractable()) return;
    // Stays zero for a press on the bare track, so the handle's centre goes to the pointer. A
    // press 4 pixels right of the centre keeps that offset, and the handle does not jump.
    grabOffset_ = {0, 0};
    if (RectTransform* handle = handleRect.get(); handle && handle->gameObject().activeInHierarchy()) {
        const Rect h = handle->screenRect();
        if (h.contains(e.position)) grabOffset_ = e.position - Vec2{h.x + h.width / 2, h.y + h.height / 2};
    }
    dragTo(e);
}

void Slider::onDrag(const PointerEvent& e) {
    if (isInteractable()) dragTo(e);
}

void Slider::dragTo(const PointerEvent& e) {
    const Rect area = dragArea();
    const Vec2 p = e.position - grabOffset_;
    float n;
    if (horizontal(direction)) {
        // A track without extent gives no fraction and would divide by zero, so the value is left
        // alone.
        if (area.width <= 0) return;
        n = (p.x - area.x) / area.width;
    } else {
        if (area.height <= 0) return;
        n = (area.y + area.height - p.y) / area.height;  // screen y grows downward
    }
    n = std::clamp(n, 0.0f, 1.0f);
    if (reversed(direction)) n = 1 - n;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    setValue(lo + (hi - lo) * n);
}

void Slider::addListener(std::function<void(float)> listener) {
    listeners_.push_back(std::move(listener));
}

void Slider::removeAllListeners() {
    listeners_.clear();
}

namespace {
const EnumRegistration<SliderDirection> kDirection(
    "SliderDirection", {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
const Registration<Slider> kSlider("Slider", [](auto& t) {
    t.template base<Selectable>();
    WF_FIELDS(t, fillRect, handleRect, direction, minValue, maxValue, wholeNumbers, value, onValueChanged);
    t.op("SetValue", &Slider::setValue);
});
}  // namespace

}  // namespace wf
