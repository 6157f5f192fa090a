/*
 * Opens the leaves once, on the first entry by the player with enough keys, by cross-fading each
 * leaf's animation to its own clip.
 */
#include "quest/Door2.h"

#include "engine/anim/Animation.h"
#include "engine/physics/Collider.h"

namespace wf {

void Door2::onTriggerEnter(Collider& other) {
    if (key < NeedKeys || !other.gameObject().compareTag("Player") || bl) return;
    // Set before the leaves start, this turns every later entry away, so no clip or sound starts
    // twice.
    bl = true;
    for (const Doors& leaf : DoorsCount) {
        leaf.Door->getComponent<Animation>()->crossFade(leaf.Open->name);
        world().instantiate(*OpenSound, transform().position(), transform().rotation());
    }
}

namespace {

const RecordRegistration<Door2::Doors> kDoors2("Door2", "Doors", [](auto& t) { WF_FIELDS(t, Door, Open); });

const Registration<Door2> kDoor2("Door2", [](auto& t) {
    WF_STATE(t, bl, key);
    WF_FIELDS(t, NeedKeys, DoorsCount, OpenSound);
});

}  // namespace

}  // namespace wf
