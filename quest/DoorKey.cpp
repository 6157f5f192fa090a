/*
 * Links a door to a prompt shared with other doors: entering registers this door there, and the
 * prompt's control later calls back into OpenDoor.
 */
#include "quest/DoorKey.h"

#include "engine/physics/Collider.h"
#include "quest/DoorKeyUI.h"

namespace wf {

void DoorKey::start() {
    DoorInterface->SelectUI->setActive(false);
    DoorInterface->HaventKeyGO->setActive(false);
}

void DoorKey::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") || Opened) return;
    // The prompt acts on DK, so it is set before the panel can be used.
    DoorInterface->DK = this;
    DoorInterface->SelectUI->setActive(true);
}

void DoorKey::onTriggerExit(Collider& other) {
    // Opened is not tested here, so the prompt also goes away when the door was opened during this
    // visit.
    if (!other.gameObject().compareTag("Player")) return;
    DoorInterface->SelectUI->setActive(false);
    DoorInterface->HaventKeyGO->setActive(false);
}

void DoorKey::OpenDoor() {
    if (Opened) return;
    Opened = true;
    Door->clip = OpenClip;
    Door->play();
    world().instantiate(*OpenDoorSound, transform().position(), transform().rotation());
}

namespace {
const Registration<DoorKey> kDoorKey("DoorKey", [](auto& t) {
    WF_FIELDS(t, Door, OpenClip, DoorInterface);
    WF_STATE(t, Opened);
    WF_FIELDS(t, OpenDoorSound);
    WF_OPS(t, OpenDoor);
});
}  // namespace

}  // namespace wf
