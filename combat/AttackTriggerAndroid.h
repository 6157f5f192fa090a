#pragma once
// The touch-build player's hurt reaction. A flinching enemy carrier calls
// Flinch with the direction from the carrier to the player: the animator's
// "Hurt" trigger fires and the player is pushed along that direction for 0.2 s.

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/core/Core.h"
#include "engine/physics/CharacterController.h"
#include "player/FPSInputController.h"

namespace wf {

class AttackTriggerAndroid final : public Component {
public:
    Ref<GameObject> mainModel;            ///< for level data; not read
    Asset<AnimationClip> hurt;            ///< for level data; the animator's "Hurt" trigger is used instead
    bool flinch = false;                  ///< runtime: knock-back active
    Vec3 knock{0, 0, 0};                  ///< runtime: knock-back direction, unit, away from the carrier
    Ref<FPSInputController> FPSInputCon;  ///< for level data; not read
    Ref<CharacterController> controller;  ///< runtime: the player's controller, found at creation
    int knockSTR = 6;                     ///< knock-back speed, units/s
    Ref<Animator> animator;               ///< the player's animator; must be set

    void awake() override;
    /// While flinching, moves the controller by knock × knockSTR × frame time.
    void update() override;

    /// Hurt trigger, knock-back along `direction` for 0.2 s, and the motor's control back on.
    void Flinch(Vec3 direction);
    /// Sets flinch, waits 0.2 s, clears it.
    Routine KnockBack();
};

}  // namespace wf
