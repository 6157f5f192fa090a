/*
 * Turns key presses and button calls into jump requests, jump sounds and scene changes. The jump
 * key and the on-screen button share JumpButton, which ignores calls while jump is set; update
 * clears that flag once more than one second of frame time has added up.
 */
#include "player/Buttons.h"

#include "engine/input/InputModule.h"

namespace wf {

void Buttons::update() {
    const Input& input = inputOf(world());
    if (input.getKeyDown(kJumpKey) && motor) JumpButton();
    if (input.getKeyDown(kAttackKey) && attackButton) attackButton->Press();
    if (jump) timeoutjump += time().deltaTime;
    if (timeoutjump > 1) {
        jump = false;
        timeoutjump = 0;
    }
}

void Buttons::JumpButton() {
    if (jump) return;
    jump = true;
    // The touch controller lets go of the input again after half a second.
    motor->inputJump = true;
    world().instantiate(*JumpAudio, player->transform().position(), kIdentity);
}

void Buttons::ExitButton() {
    world().loadScene(0);
}

namespace {

const Registration<Buttons> kButtons("Buttons", [](auto& t) {
    WF_FIELDS(t, motor, player, JumpAudio, attackButton);
    WF_STATE(t, jump, timeoutjump);
    WF_OPS(t, JumpButton, ExitButton);
});

}  // namespace

}  // namespace wf
