#pragma once
// Forward drive: turns the drag joystick's forward/back value into the motor's
// move direction along the object's own facing. Backward counts half, and the
// response is squared so that small deflections move slowly. Turning is the
// touch movement controller's job.

#include "engine/core/Core.h"
#include "player/CharacterMotor.h"

namespace wf {

class FPSInputController : public Component {
public:
    Ref<CharacterMotor> motor;  ///< runtime: the motor on this object, from the creation hook
    bool grounded = false;      ///< read by the attack system before a combo; only level data sets it
    bool InWater = false;    ///< read by the animation selection for swimming clips; only level data sets it
    float JoystickPosY = 0;  ///< runtime: forward (+) / backward (−) value after scaling

    void awake() override;
    void update() override;

    /// Joystick Y offset in pixels: stores value / 100, halved when backward.
    void SetYJoystickVale(float value);
};

}  // namespace wf
