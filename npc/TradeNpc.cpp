/*
 * Checks the distance to the player every frame and runs a greeting through LookOnTarget: 0 turns,
 * 1 greets at once, 2 waits. Out of range or after a sale, update resets the state and closes both
 * windows every frame, so coming back starts a fresh greeting. BuyItem ends the cycle by setting
 * buying, which nothing here clears.
 */
#include "npc/TradeNpc.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "npc/NpcGreeting.h"
#include "quest/NeededItems.h"

namespace wf {

void TradeNpc::start() {
    playergo = world().findWithTag("Player");
    getComponent<Animation>()->play(Idle->name);
}

void TradeNpc::update() {
    const Vec3 player = playergo->transform().position();
    if (glm::distance(player, transform().position()) < 3.0f && !buying) {
        const std::optional<RaycastHit> hit =
            physicsOf(world()).raycast(transform().position() + vec3::up * 0.5f, transform().forward(), 340);
        if (LookOnTarget == 0) {
            // The ray was cast before this frame's turn, so it tests the heading left by the
            // previous frame. The greeting still starts in the frame of the hit, after one last
            // turning step.
            if (hit && hit->collider->gameObject().compareTag("Player")) LookOnTarget = 1;
            npc::turnToward(transform(), player, time().deltaTime * rotateSpeed);
            getComponent<Animation>()->play(Rotate->name);
        }
        if (LookOnTarget == 1) {
            Animation& animation = *getComponent<Animation>();
            LookOnTarget = 2;
            npc::sayOneOf(world(), *getComponent<AudioSource>(), sayClip, startAU);
            TradeTextUI->text = TradeText;
            TradeWindow->setActive(true);
            invoke("IdleAnim", Say->length);
            animation.crossFade(Say->name);
        }
    } else {
        LookOnTarget = 0;
        DisableWindows();
    }
}

void TradeNpc::IdleAnim() {
    getComponent<Animation>()->play(Idle->name);
}

void TradeNpc::DisableWindows() {
    startAU = false;
    TradeWindow->setActive(false);
    HaventMoneyWindow->setActive(false);
}

void TradeNpc::BuyItem() {
    // Held by reference, so the subtraction below changes the shared counter itself. Having
    // exactly Cost coins is enough: 30 coins at a Cost of 30 leave 0.
    int& coins = NeededItems::Coins(world());
    if (coins >= Cost) {
        buying = true;
        coins -= Cost;
        for (const Asset<Template>& goods : CreatableObjects)
            world().instantiate(*goods, AtThisPoint->position(), AtThisPoint->rotation());
        TradeWindow->setActive(false);
        HaventMoneyWindow->setActive(false);
    } else {
        TradeWindow->setActive(false);
        // LookOnTarget stays 2 here, so update does not bring the offer back until the player has
        // left the range and returned.
        HaventMoneyWindow->setActive(true);
    }
}

namespace {
const Registration<TradeNpc> kTradeNpc("TradeNpc", [](auto& t) {
    WF_STATE(t, playergo);
    WF_FIELDS(t, Idle, Rotate, Say);
    WF_STATE(t, LookOnTarget);
    WF_FIELDS(t, rotateSpeed);
    WF_STATE(t, startAU);
    WF_FIELDS(t, sayClip, TradeTextUI, TradeText, TradeWindow, HaventMoneyWindow, AtThisPoint,
              CreatableObjects, Cost);
    WF_STATE(t, buying);
    WF_OPS(t, IdleAnim, DisableWindows, BuyItem);
});
}  // namespace

}  // namespace wf
