/*
 * Copies health from Status into a slider on each update and colours the fill to match.
 */
#include "combat/HealthBar2.h"

#include "combat/Status.h"

namespace wf {

void HealthBar2::awake() {
    player = Ref<GameObject>(&gameObject());
}

void HealthBar2::update() {
    const Status& status = *player->getComponent<Status>();
    Slider& slider = *HealthSlider;
    // The ceiling is set before the value, and the fraction is then read back from the slider, so
    // the colour follows what the slider holds.
    slider.maxValue = static_cast<float>(status.maxHealth);
    slider.setValue(static_cast<float>(status.health));
    // A ceiling of 0 would make 0 ÷ 0: the bar reads empty instead.
    const float fraction = slider.maxValue != 0 ? slider.value / slider.maxValue : 0.0f;
    Fill->color = colorGrad.evaluate(fraction);
}

namespace {
const Registration<HealthBar2> kHealthBar2("HealthBar2", [](auto& t) {
    WF_FIELDS(t, player, HealthSlider, Fill, colorGrad);
});
}  // namespace

}  // namespace wf
