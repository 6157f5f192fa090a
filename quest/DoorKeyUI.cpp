/*
 * Passes the player's open request on to the door last stored in DK, or shows the missing-key
 * message.
 */
#include "quest/DoorKeyUI.h"

#include "quest/DoorKey.h"

namespace wf {

void DoorKeyUI::OpenDoor() {
    // DK is written by DoorKey on entry, before the panel shows; a repeated request ends at that
    // door's own Opened test.
    if (HaveKey)
        DK->OpenDoor();
    else
        HaventKeyGO->setActive(true);
}

void DoorKeyUI::DisableUI() {
    HaventKeyGO->setActive(false);
    SelectUI->setActive(false);
}

void DoorKeyUI::OnClickSound() {
    world().instantiate(*SfxClick, transform().position(), transform().rotation());
}

namespace {
const Registration<DoorKeyUI> kDoorKeyUI("DoorKeyUI", [](auto& t) {
    WF_STATE(t, DK);
    WF_FIELDS(t, HaveKey, SelectUI, HaventKeyGO, SfxClick);
    WF_OPS(t, OpenDoor, DisableUI, OnClickSound);
});
}  // namespace

}  // namespace wf
