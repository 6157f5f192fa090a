#include "flow/VolumeSlider.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "flow/SoundVolume.h"

namespace wf {

void VolumeSlider::start() {
    Slider& slider = *getComponent<Slider>();
    const float volume = SoundVolume::stored(world());
    // Showing the stored value is not a change by the player: nothing is written back.
    slider.setValueWithoutNotify(slider.minValue + (slider.maxValue - slider.minValue) * volume);
    // The slider may outlive this component, so the listener holds a checked reference;
    // it runs as a hook of this component, so a failing store ends it with one log line.
    slider.addListener([self = Ref<VolumeSlider>(this)](float) {
        if (VolumeSlider* v = self.get())
            v->world().callHook(*v, "sliderChanged", [v] { v->sliderChanged(); });
    });
}

void VolumeSlider::sliderChanged() {
    SoundVolume::store(world(), getComponent<Slider>()->normalizedValue());
}

namespace {
const Registration<VolumeSlider> kVolumeSlider("VolumeSlider", [](auto&) {});
}  // namespace

}  // namespace wf
