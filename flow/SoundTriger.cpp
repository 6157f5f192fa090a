/*
 * Fades a sound out over several frames after the player leaves. The trigger callbacks only switch
 * state, and update lowers the volume while it is 1; start must run first, since it records the
 * volume that entry restores.
 */
#include "flow/SoundTriger.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

namespace wf {

void SoundTriger::start() {
    audioS = Sound->getComponent<AudioSource>();
    startvolume = audioS->volume;
}

void SoundTriger::update() {
    if (state != 1) return;
    // With LerpTime 2, a volume of 0.5 takes one second to fade.
    if (audioS->volume > 0) {
        // The source clamps what goes below 0, so the next frame stops it.
        audioS->setVolume(audioS->volume - time().deltaTime / LerpTime);
    } else {
        state = 0;
        audioS->stop();
    }
}

void SoundTriger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    Ref<AudioSource> source = Sound->getComponent<AudioSource>();
    source->play();
    source->setVolume(startvolume);
    // Left at 1, update would lower the restored volume again.
    state = 0;
}

void SoundTriger::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("Player")) state = 1;
}

namespace {
const Registration<SoundTriger> kSoundTriger("SoundTriger", [](auto& t) {
    WF_FIELDS(t, Sound, LerpTime);
    WF_STATE(t, state, audioS, startvolume);
});
}  // namespace

}  // namespace wf
