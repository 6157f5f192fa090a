#pragma once
// A retained UI slider. A press on it (its track or handle) and every drag of
// that pointer set the value from the pointer's place along the slider; the
// fill and handle rectangles follow the value.
//
// Every change of value (by drag, setValue, or by writing `value`, which is
// applied at the next frame tick) runs onValueChanged: each call gets the new
// value unless it has a fixed argument; then the code listeners.

#include "engine/core/Ref.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace wf {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider final : public Selectable {
public:
    Ref<RectTransform> fillRect;    ///< stretched from the minimum end to the value
    Ref<RectTransform> handleRect;  ///< placed at the value; its parent is the area dragged over
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;  ///< values are rounded to whole numbers
    float value = 0;
    std::vector<PersistentCall> onValueChanged;

    void awake() override;
    void onEnable() override;
    void update() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

    /// Clamps to minValue…maxValue (rounding with wholeNumbers); a change moves
    /// the fill and handle and runs onValueChanged.
    void setValue(float v);
    /// The same without running onValueChanged.
    void setValueWithoutNotify(float v);
    /// The value as a fraction 0…1 of the range.
    float normalizedValue() const;
    void setNormalizedValue(float n) { setValue(minValue + (maxValue - minValue) * n); }
    void addListener(std::function<void(float)> listener);
    void removeAllListeners();

private:
    float clampValue(float v) const;
    void apply(float v, bool notify);
    void updateVisuals();
    void dragTo(const PointerEvent& e);
    Rect dragArea() const;

    float applied_ = 0;      // the value last applied, to notice writes to `value`
    Vec2 grabOffset_{0, 0};  // pointer offset from the handle's centre when the press began on it
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace wf
