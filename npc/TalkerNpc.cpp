/*
 * Runs a greeting as a small state machine in LookOnTarget, advanced only while the trigger
 * callbacks keep active set. State 0 turns Npc, state 1 greets, and state 2 waits until
 * DisableWindows puts it back to 0. The animation and voice sit on Npc, whereas the delayed
 * IdleAnim is invoked on this component.
 */
#include "npc/TalkerNpc.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/controls/DragJoystick.h"
#include "engine/physics/Collider.h"
#include "npc/NpcGreeting.h"

namespace wf {

void TalkerNpc::start() {
    playergo = world().findWithTag("Player");
    Npc->getComponent<Animation>()->play(Idle->name);
    WelcomeWindow->setActive(false);
}

void TalkerNpc::update() {
    // Leaving the volume only pauses the state: an unfinished turn resumes at the next entry, and
    // an open window stays open.
    if (!active) return;
    const Vec3 toPlayer = playergo->transform().position() - Npc->position();
    const float angle = angleBetween(Npc->forward(), toPlayer);

    if (LookOnTarget == 0) {
        if (angle < 10) LookOnTarget = 1;
        // The frame that reaches the 10° still takes its step.
        npc::turnToward(*Npc, playergo->transform().position(), time().deltaTime * rotateSpeed);
        Npc->getComponent<Animation>()->play(Rotate->name);
    }
    // Not an else branch: a state set to 1 above greets in the same frame. Moving on to 2 at once
    // keeps the greeting from repeating in the next frame.
    if (LookOnTarget == 1) {
        Animation& animation = *Npc->getComponent<Animation>();
        LookOnTarget = 2;
        npc::sayOneOf(world(), *Npc->getComponent<AudioSource>(), sayClip, startAU);
        showControls(false);
        WelcomeWindow->setActive(true);
        invoke("IdleAnim", Say->length);
        animation.crossFade(Say->name);
    }
}

void TalkerNpc::showControls(bool shown) {
    for (const Ref<GameObject>& control : DisableUIElements) {
        control->setActive(shown);
        // A hidden drag joystick would leave the player walking on its last values.
        if (!shown)
            for (DragJoystick* stick : control->getComponentsInChildren<DragJoystick>(true))
                stick->ResetJoysticPos();
    }
}

void TalkerNpc::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) active = true;
}

void TalkerNpc::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("Player")) active = false;
}

void TalkerNpc::IdleAnim() {
    Npc->getComponent<Animation>()->play(Idle->name);
}

void TalkerNpc::DisableWindows() {
    WelcomeWindow->setActive(false);
    showControls(true);
    // From 0, the next update with the player still inside turns and greets again; with Once the
    // state stays 2 and neither branch of update runs.
    if (!Once) LookOnTarget = 0;
}

void TalkerNpc::DialogEnd() {
    showControls(true);
}

namespace {
const Registration<TalkerNpc> kTalkerNpc("TalkerNpc", [](auto& t) {
    WF_FIELDS(t, Npc);
    WF_STATE(t, playergo);
    WF_FIELDS(t, Idle, Rotate, Say);
    WF_STATE(t, LookOnTarget);
    WF_FIELDS(t, rotateSpeed);
    WF_STATE(t, startAU);
    WF_FIELDS(t, sayClip, WelcomeWindow, DisableUIElements, Once);
    WF_STATE(t, active);
    WF_OPS(t, IdleAnim, DisableWindows, DialogEnd);
});
}  // namespace

}  // namespace wf
