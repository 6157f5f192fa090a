/*
 * Starts the swing and its sound together from the trigger hook, then polls the animation each
 * frame to end the sound.
 */
#include "quest/Door5.h"

#include "engine/anim/Animation.h"
#include "engine/physics/Collider.h"

namespace wf {

void Door5::onTriggerStay(Collider& other) {
    if (other.gameObject().tag() != "yer" || _open) return;
    axis->getComponent<Animation>()->play();
    // The hook repeats while the object stays inside; this keeps the clip from restarting.
    _open = true;
    soundDoor->play();
}

void Door5::update() {
    if (_open && !axis->getComponent<Animation>()->isPlaying()) soundDoor->stop();
}

namespace {
const Registration<Door5> kDoor5("Door5", [](auto& t) {
    WF_FIELDS(t, soundDoor, axis);
    WF_STATE(t, _open);
});
}  // namespace

}  // namespace wf
