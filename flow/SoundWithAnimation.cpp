/*
 * Repeats a countdown whose period is read once at start, so a clip swapped later does not change
 * the rhythm.
 */
#include "flow/SoundWithAnimation.h"

#include "engine/anim/Animation.h"
#include "engine/core/Registry.h"

namespace wf {

void SoundWithAnimation::start() {
    Timer = _timer = getComponent<Animation>()->clip->length;
}

void SoundWithAnimation::update() {
    _timer -= time().deltaTime;
    // A frame longer than several periods still spawns one sound.
    if (_timer > 0) return;
    _timer = Timer;
    world().instantiate(*SoundEffect, transform().position(), transform().rotation());
}

namespace {
const Registration<SoundWithAnimation> kSoundWithAnimation("SoundWithAnimation", [](auto& t) {
    WF_FIELDS(t, SoundEffect);
    WF_STATE(t, _timer, Timer);
});
}  // namespace

}  // namespace wf
