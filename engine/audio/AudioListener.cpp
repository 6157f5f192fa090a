/*
 * Forwards the static volume accessors to the world's audio module, so they work whether or not
 * any listener component exists in the scene.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

float AudioListener::volume(World& world) {
    return audioOf(world).listenerVolume();
}

void AudioListener::setVolume(World& world, float volume) {
    audioOf(world).setListenerVolume(volume);
}

namespace {
const Registration<AudioListener> kAudioListener("AudioListener", [](auto&) {});
}  // namespace

}  // namespace wf
