#pragma once
// The menu's volume control: sits on a retained UI Slider, shows the stored
// sound volume at start and stores and applies every change the player makes.
// The slider's whole range maps onto volume 0…1.

#include "engine/core/Component.h"

namespace wf {

class VolumeSlider final : public Component {
public:
    /// Moves this object's Slider to the stored volume (without a change event) and listens to it.
    void start() override;

private:
    void sliderChanged();
};

}  // namespace wf
