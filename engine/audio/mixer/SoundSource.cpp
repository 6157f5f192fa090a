/*
 * Steers one sound in a mixer through a handle made of a mixer pointer, an index and a generation.
 * Setters hand a lambda to change() and getters hand one to read(); both lock the mixer's mutex,
 * look the source up afresh and run the lambda on it, so no source pointer is kept between calls.
 * If the lookup finds nothing, setters do nothing and getters return their default. The mixer is
 * held by raw pointer, so it must outlive each non-empty handle.
 */
#include "engine/audio/mixer/SoundSource.h"

#include "engine/audio/mixer/Mixer.h"

#include <cmath>
#include <mutex>

namespace wf {

SoundSource::SoundSource(SoundSource&& other) noexcept
    : mixer_(other.mixer_), index_(other.index_), generation_(other.generation_) {
    // Emptying the moved-from handle leaves one owner; otherwise both destructors would destroy
    // the same source.
    other.mixer_ = nullptr;
}

SoundSource& SoundSource::operator=(SoundSource&& other) noexcept {
    if (this != &other) {
        // The current source goes first, because overwriting the index and generation loses the
        // only way to reach it. The self-check above keeps a self-move from destroying the
        // handle's own source.
        if (mixer_) mixer_->destroySource({index_, generation_});
        mixer_ = other.mixer_;
        index_ = other.index_;
        generation_ = other.generation_;
        other.mixer_ = nullptr;
    }
    return *this;
}

SoundSource::~SoundSource() {
    if (mixer_) mixer_->destroySource({index_, generation_});
}

template <class F>
void SoundSource::change(F&& f) {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) f(*s);
}

template <class T, class F>
T SoundSource::read(T otherwise, F&& f) const {
    if (!mixer_) return otherwise;
    std::lock_guard lock(mixer_->mutex_);
    const Mixer::Source* s = mixer_->find({index_, generation_});
    return s ? f(*s) : otherwise;
}

void SoundSource::setClip(std::shared_ptr<const AudioClip> clip) {
    change([&](Mixer::Source& s) {
        // Setting the clip already in place returns here, so its playback runs on without a
        // restart.
        if (s.clip == clip) return;
        s.clip = std::move(clip);
        s.main = Mixer::Voice{};
    });
}

std::shared_ptr<const AudioClip> SoundSource::clip() const {
    return read<std::shared_ptr<const AudioClip>>(nullptr, [](const Mixer::Source& s) { return s.clip; });
}

void SoundSource::setVolume(float volume) {
    change([&](Mixer::Source& s) { s.volume = Mixer::clampGain(volume); });
}

float SoundSource::volume() const {
    return read(1.0f, [](const Mixer::Source& s) { return s.volume; });
}

void SoundSource::setLoop(bool loop) {
    change([&](Mixer::Source& s) { s.loop = loop; });
}

bool SoundSource::loop() const {
    return read(false, [](const Mixer::Source& s) { return s.loop; });
}

void SoundSource::play() {
    change([](Mixer::Source& s) {
        s.paused = false;
        Mixer::startVoice(s.main, s.clip, 1);
    });
}

void SoundSource::stop() {
    change([](Mixer::Source& s) {
        s.paused = false;
        s.main = Mixer::Voice{};
        s.oneShots.clear();
    });
}

void SoundSource::pause() {
    change([](Mixer::Source& s) { s.paused = true; });
}

void SoundSource::unPause() {
    change([](Mixer::Source& s) { s.paused = false; });
}

bool SoundSource::paused() const {
    return read(false, [](const Mixer::Source& s) { return s.paused; });
}

void SoundSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip || clip->lengthSeconds() <= 0) return;
    // NaN, infinities and negatives become 0, while 2.5 passes through, as there is no upper limit
    // here.
    const float scale = std::isfinite(volumeScale) && volumeScale > 0 ? volumeScale : 0.0f;
    // The clip can be moved out because change() runs the lambda at most once.
    change([&](Mixer::Source& s) { Mixer::startVoice(s.oneShots.emplace_back(), std::move(clip), scale); });
}

bool SoundSource::isPlaying() const {
    return playingVoiceCount() > 0;
}

float SoundSource::time() const {
    return read(0.0f, [](const Mixer::Source& s) {
        return s.main.playing ? static_cast<float>(s.main.clock) : 0.0f;
    });
}

int SoundSource::playingVoiceCount() const {
    return read(0, [](const Mixer::Source& s) {
        if (s.paused) return 0;
        int n = s.main.playing ? 1 : 0;
        // Counts by flag, not by list size: a playing clip plus three one-shots, one of them no
        // longer playing, gives 3.
        for (const Mixer::Voice& v : s.oneShots) n += v.playing ? 1 : 0;
        return n;
    });
}

}  // namespace wf
