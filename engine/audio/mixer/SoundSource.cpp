#include "engine/audio/mixer/SoundSource.h"

#include "engine/audio/mixer/Mixer.h"

#include <cmath>
#include <mutex>

namespace wf {

SoundSource::SoundSource(SoundSource&& other) noexcept
    : mixer_(other.mixer_), index_(other.index_), generation_(other.generation_) {
    other.mixer_ = nullptr;
}

SoundSource& SoundSource::operator=(SoundSource&& other) noexcept {
    if (this != &other) {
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

void SoundSource::setClip(std::shared_ptr<const AudioClip> clip) {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    Mixer::Source* s = mixer_->find({index_, generation_});
    if (!s || s->clip == clip) return;
    s->clip = std::move(clip);
    s->main = Mixer::Voice{};
}

std::shared_ptr<const AudioClip> SoundSource::clip() const {
    if (!mixer_) return nullptr;
    std::lock_guard lock(mixer_->mutex_);
    const Mixer::Source* s = mixer_->find({index_, generation_});
    return s ? s->clip : nullptr;
}

void SoundSource::setVolume(float volume) {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) s->volume = Mixer::clampGain(volume);
}

float SoundSource::volume() const {
    if (!mixer_) return 1;
    std::lock_guard lock(mixer_->mutex_);
    const Mixer::Source* s = mixer_->find({index_, generation_});
    return s ? s->volume : 1;
}

void SoundSource::setLoop(bool loop) {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) s->loop = loop;
}

bool SoundSource::loop() const {
    if (!mixer_) return false;
    std::lock_guard lock(mixer_->mutex_);
    const Mixer::Source* s = mixer_->find({index_, generation_});
    return s && s->loop;
}

void SoundSource::play() {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) {
        s->paused = false;
        Mixer::startVoice(s->main, s->clip, 1);
    }
}

void SoundSource::stop() {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) {
        s->paused = false;
        s->main = Mixer::Voice{};
        s->oneShots.clear();
    }
}

void SoundSource::pause() {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) s->paused = true;
}

void SoundSource::unPause() {
    if (!mixer_) return;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) s->paused = false;
}

bool SoundSource::paused() const {
    if (!mixer_) return false;
    std::lock_guard lock(mixer_->mutex_);
    const Mixer::Source* s = mixer_->find({index_, generation_});
    return s && s->paused;
}

void SoundSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!mixer_ || !clip || clip->lengthSeconds() <= 0) return;
    const float scale = std::isfinite(volumeScale) && volumeScale > 0 ? volumeScale : 0.0f;
    std::lock_guard lock(mixer_->mutex_);
    if (Mixer::Source* s = mixer_->find({index_, generation_})) {
        Mixer::startVoice(s->oneShots.emplace_back(), std::move(clip), scale);
    }
}

bool SoundSource::isPlaying() const {
    return playingVoiceCount() > 0;
}

float SoundSource::time() const {
    if (!mixer_) return 0;
    std::lock_guard lock(mixer_->mutex_);
    const Mixer::Source* s = mixer_->find({index_, generation_});
    return s && s->main.playing ? static_cast<float>(s->main.clock) : 0.0f;
}

int SoundSource::playingVoiceCount() const {
    if (!mixer_) return 0;
    std::lock_guard lock(mixer_->mutex_);
    const Mixer::Source* s = mixer_->find({index_, generation_});
    if (!s || s->paused) return 0;
    int n = s->main.playing ? 1 : 0;
    for (const Mixer::Voice& v : s->oneShots) n += v.playing ? 1 : 0;
    return n;
}

}  // namespace wf
