#pragma once
// Walking by keyboard for the keyboard-and-mouse player: the "Horizontal" and
// "Vertical" axes (A/D, W/S, arrows) move the motor along and across the
// player's facing with the forward drive's squared response, "Jump" holds the
// motor's jump input, and a ground probe tells the forward drive whether the
// player stands on ground (`grounded`) and in water (`InWater`), which the
// attack system and the animation selection read.
//
// It runs in the late tick, after the forward drive's frame tick has written
// the drag joystick's move, and replaces that move only while a key is held,
// so a joystick on the same player still steers when no key is pressed.

#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "player/CharacterMotor.h"
#include "player/FPSInputController.h"

namespace wf {

class KeyboardDrive : public Component {
public:
    Asset<PhysicMaterial> waterMaterial;  ///< ground with this dynamic friction is water; none: no water
    float distToGround = 1.1f;            ///< units from the origin down to the soles, with the skin
    Ref<CharacterMotor> motor;            ///< runtime: the motor on this object
    Ref<FPSInputController> drive;        ///< runtime: the forward drive on this object

    /// Finds the motor and the forward drive on this object.
    void awake() override;
    /// Move and jump input from the keys, then the ground and water flags.
    void lateUpdate() override;
};

}  // namespace wf
