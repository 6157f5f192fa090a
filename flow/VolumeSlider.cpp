#include "flow/VolumeSlider.h"

#include "engine/audio/SoundVolume.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"

namespace wf {

void VolumeSlider::start() {
    Slider& slider = *getComponent<Slider>();
    const float volume = SoundVolume::stored(world());
    // Showing the stored value is not a change by the player: nothing is written back.
    slider.setValueWithoutNotify(slider.minValue + (slider.maxValue - slider.minValue) * volume);
    // The slider may outlive this component; a failing store ends the call with one log line.
    slider.addListener(ownerBound(*this, "sliderChanged", &VolumeSlider::sliderChanged));
}

void VolumeSlider::sliderChanged() {
    SoundVolume::store(world(), getComponent<Slider>()->normalizedValue());
}

namespace {
const Registration<VolumeSlider> kVolumeSlider("VolumeSlider", [](auto&) {});
}  // namespace

}  // namespace wf
