/*
 * Gives the player arrows on touch, updates the counter text, then leaves a sound object and
 * removes itself.
 */
#include "quest/ArrowItem.h"

#include "engine/physics/Collider.h"
#include "player/CameraRelativeControlMy.h"

#include <string>

namespace wf {

void ArrowItem::onTriggerEnter(Collider& other) {
    if (other.gameObject().tag() != "Player") return;
    CameraRelativeControlMy& control = *other.gameObject().getComponent<CameraRelativeControlMy>();
    control.Arrows += ArrowsCount;
    // Written after the addition, so it shows the new total: 3 arrows plus the default 5 gives 8.
    control.ArrowsIndificator->text = std::to_string(control.Arrows);
    world().instantiate(*SoundPref, transform().position(), transform().rotation());
    world().destroy(gameObject());
}

namespace {
const Registration<ArrowItem> kArrowItem("ArrowItem", [](auto& t) { WF_FIELDS(t, SoundPref, ArrowsCount); });
}  // namespace

}  // namespace wf
