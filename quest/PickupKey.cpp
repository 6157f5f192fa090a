/*
 * Credits the door directly and then removes itself; Door compares the count only when its trigger
 * is crossed, so a new key counts from the next crossing.
 */
#include "quest/PickupKey.h"

#include "engine/physics/Collider.h"

namespace wf {

void PickupKey::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    MainDoor->key += 1;
    world().instantiate(*pickupSound, transform().position(), transform().rotation());
    world().destroy(gameObject());
}

namespace {
const Registration<PickupKey> kPickupKey("PickupKey", [](auto& t) { WF_FIELDS(t, MainDoor, pickupSound); });
}  // namespace

}  // namespace wf
