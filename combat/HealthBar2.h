#pragma once
// The on-screen health bar: a slider that follows the Status on the bar's own
// object, and a fill image coloured by a gradient of the health fraction.

#include "engine/core/Core.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiImage.h"

namespace wf {

class HealthBar2 final : public Component {
public:
    Ref<GameObject> player;    ///< holds the Status; set to the bar's own object at creation
    Ref<Slider> HealthSlider;  ///< shows health of maxHealth
    Ref<UiImage> Fill;         ///< coloured by colorGrad
    Gradient colorGrad;        ///< colour over the health fraction, 0 empty … 1 full

    void awake() override;
    /// Slider maximum, then value, then the fill colour at value ÷ maximum (an empty bar at maximum 0).
    void update() override;
};

}  // namespace wf
