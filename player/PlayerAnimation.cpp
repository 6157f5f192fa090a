/*
 * Picks one animation clip per frame from input, ground contact and the water flag, and
 * cross-fades the model to it. start has to run before update, since it fills the two object
 * references that update dereferences. Clips are reached by name in the model's Animation, so the
 * speeds and wrap mode are set once at start on the same named states that update fades to.
 */
#include "player/PlayerAnimation.h"

#include "combat/AttackTrigger.h"
#include "engine/anim/Animation.h"
#include "engine/input/InputModule.h"
#include "engine/physics/CharacterController.h"
#include "player/CharacterMotor.h"
#include "player/FPSInputController.h"

namespace wf {

namespace {
// Axis travel that still counts as no input.
constexpr float kDeadZone = 0.02f;

// Strict on both sides: 0.02 still counts as rest, 0.03 and -0.03 as movement.
bool moving(float axis) {
    return axis > kDeadZone || axis < -kDeadZone;
}
}  // namespace

void PlayerAnimation::start() {
    if (!player) player = &gameObject();
    if (!mainModel) mainModel = &gameObject();
    Animation& animation = *mainModel->getComponent<Animation>();
    for (const Asset<AnimationClip>* clip : {&run, &right, &left})
        animation.state((*clip)->name)->setSpeed(runMaxAnimationSpeed);
    animation.state(back->name)->setSpeed(backMaxAnimationSpeed);
    animation.state(jump->name)->setWrapMode(WrapMode::ClampForever);
}

void PlayerAnimation::update() {
    const Input& input = inputOf(world());
    const float h = input.getAxis("Horizontal");
    const float v = input.getAxis("Vertical");
    const bool onGround = player->getComponent<CharacterController>()->isGrounded();
    CharacterMotor& motor = *player->getComponent<CharacterMotor>();
    AttackTrigger& attacks = *player->getComponent<AttackTrigger>();

    // Points at one of the clip fields, so no handle is copied; every path that reaches the
    // cross-fade has set it.
    const Asset<AnimationClip>* chosen = nullptr;
    if (player->getComponent<FPSInputController>()->InWater) {
        // Both switches are set before the early return below, so jumping and attacks go off even
        // when afloat.
        motor.jumping.enabled = false;
        attacks.setEnabled(false);
        // Afloat without ground below, the clip playing stays.
        if (!onGround) return;
        chosen = (moving(h) || moving(v)) ? &swimming : &swimmingIdle;
    } else {
        motor.jumping.enabled = true;
        attacks.setEnabled(true);
        // Sideways input wins over forward and back.
        if (!onGround)
            chosen = &jump;
        else if (h > kDeadZone)
            chosen = &right;
        else if (h < -kDeadZone)
            chosen = &left;
        else if (v > kDeadZone)
            chosen = &run;
        else if (v < -kDeadZone)
            chosen = &back;
        else
            chosen = &idle;
    }
    mainModel->getComponent<Animation>()->crossFade((*chosen)->name);
}

namespace {
const Registration<PlayerAnimation> kPlayerAnimation("PlayerAnimation", [](auto& t) {
    WF_FIELDS(t, runMaxAnimationSpeed, backMaxAnimationSpeed, player, mainModel, idle, run, right, left, back,
              jump, hurt, swimming, swimmingIdle);
});
}  // namespace

}  // namespace wf
