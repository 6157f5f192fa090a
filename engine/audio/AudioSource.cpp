/*
 * Keeps a component's public fields in step with its source in the mixer. The first enable creates
 * that source and registers the component with the audio module; after that, plays, setters and
 * the module's frame step all go through apply, which pushes only what differs from the values
 * pushed last. Disabling stops the sound but keeps the mixer source, while destruction gives it
 * up.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioModule.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace wf {

AudioSource::~AudioSource() {
    release();
}

bool AudioSource::apply() {
    if (!source_.valid()) return false;
    // NaN would pass through std::clamp unchanged and then differ from appliedVolume_ on each
    // call, so non-finite values become 0 first. Infinity therefore also reads as 0, not 1.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    const float gain = mute ? 0.0f : volume;
    if (gain != appliedVolume_) {
        source_.setVolume(gain);
        appliedVolume_ = gain;
    }
    if (loop != appliedLoop_) {
        source_.setLoop(loop);
        appliedLoop_ = loop;
    }
    // Compared by pointer, so assigning the clip already held pushes nothing and does not cut off
    // its playback.
    if (clip.shared() != appliedClip_) {
        source_.setClip(clip.shared());
        appliedClip_ = clip.shared();
    }
    return true;
}

bool AudioSource::canPlay(const char* what) {
    if (source_.valid() && isActiveAndEnabled()) return apply();
    world().log().warning("AudioSource on '" + gameObject().name() + "' cannot " + what +
                          " while it is disabled or its object is switched off");
    return false;
}

void AudioSource::traceStart(const Asset<AudioClip>& played) {
    if (!world().tracing()) return;
    world().trace({{"event", "sound"},
                   {"object", gameObject().name()},
                   {"clip", played.path().empty() ? played->name() : played.path()}});
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    source_.play();
    // The mixer starts no voice for a clip of zero length, so no sound event is traced for it
    // either.
    if (clip && clip->lengthSeconds() > 0) traceStart(clip);
}

void AudioSource::stop() {
    source_.stop();
}

void AudioSource::pause() {
    source_.pause();
}

void AudioSource::unPause() {
    source_.unPause();
}

void AudioSource::playOneShot(const Asset<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        world().log().error("AudioSource.playOneShot on '" + gameObject().name() + "' was given no clip");
        return;
    }
    if (!canPlay("play a one-shot")) return;
    source_.playOneShot(oneShot.shared(), volumeScale);
    if (oneShot->lengthSeconds() > 0) traceStart(oneShot);
}

bool AudioSource::isPlaying() const {
    return source_.isPlaying();
}

float AudioSource::time() const {
    return source_.time();
}

int AudioSource::playingVoiceCount() const {
    return source_.playingVoiceCount();
}

void AudioSource::setClip(Asset<AudioClip> newClip) {
    clip = std::move(newClip);
    apply();
}

void AudioSource::setVolume(float newVolume) {
    volume = newVolume;
    apply();
}

void AudioSource::setLoop(bool on) {
    loop = on;
    apply();
}

void AudioSource::setMute(bool on) {
    mute = on;
    apply();
}

void AudioSource::onEnable() {
    // Later enables find the handle valid and keep it; released_ stops a removed component from
    // getting a new one.
    if (!source_.valid() && !released_) {
        AudioModule& audio = audioOf(world());
        source_ = audio.mixer().createSource();
        // These mirror the state createSource sets up, so the apply below sends only real
        // differences: with volume 0.5 and loop false, the gain goes out and the loop flag does
        // not.
        appliedClip_ = nullptr;
        appliedVolume_ = 1;
        appliedLoop_ = false;
        audio.add(*this);
        apply();
    }
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    release();
    released_ = true;
}

// Runs from onDestroy and again from the destructor; by the second call remove has cleared
// module_, so only an empty handle is reset.
void AudioSource::release() {
    if (module_) module_->remove(*this);
    source_ = SoundSource{};
}

namespace {
const Registration<AudioSource> kAudioSource("AudioSource", [](auto& t) {
    WF_FIELDS(t, clip, volume, loop, playOnAwake, mute);
    WF_OPS(t, Play, Stop, Pause, UnPause);
});
}  // namespace

}  // namespace wf
