/*
 * Raises the count on a Door2 and removes itself; that door reads the count only on entry, so a
 * key picked up inside its volume works from the next entry.
 */
#include "quest/PickupKey2.h"

#include "engine/physics/Collider.h"

namespace wf {

void PickupKey2::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    MainDoor->key += 1;
    world().instantiate(*pickupSound, transform().position(), transform().rotation());
    world().destroy(gameObject());
}

namespace {
const Registration<PickupKey2> kPickupKey2("PickupKey2",
                                           [](auto& t) { WF_FIELDS(t, MainDoor, pickupSound); });
}  // namespace

}  // namespace wf
