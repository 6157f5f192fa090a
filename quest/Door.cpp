/*
 * Swings the door's leaves both ways through one shared path: the two trigger hooks differ only in
 * the flag and the sound they pass to swing.
 */
#include "quest/Door.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"

namespace wf {

void Door::onTriggerEnter(Collider& other) {
    swing(other, true, OpenSound);
}

void Door::onTriggerExit(Collider& other) {
    swing(other, false, CloseSound);
}

void Door::swing(Collider& other, bool open, const Asset<Template>& sound) {
    // Keys are compared, not spent: with NeedKeys 2, a key of 1 returns and 2 passes on every
    // later visit.
    if (key < NeedKeys || !other.gameObject().compareTag("Player")) return;
    for (const Doors& leaf : DoorsCount) {
        leaf.Door->getComponent<Animator>()->setBool("Open", open);
        if (sound) world().instantiate(*sound, transform().position(), transform().rotation());
    }
}

namespace {

const RecordRegistration<Door::Doors> kDoors("Door", "Doors", [](auto& t) { WF_FIELDS(t, Door); });

const Registration<Door> kDoor("Door", [](auto& t) {
    WF_STATE(t, key);
    WF_FIELDS(t, NeedKeys, DoorsCount, OpenSound, CloseSound);
});

}  // namespace

}  // namespace wf
