/*
 * Holds a table of sources, each with one main voice and a list of one-shots, shared by the game's
 * thread and the device's under one mutex. update moves the clocks and drops finished voices,
 * while render moves the cursors and sums the samples. A voice is dropped once its clock has ended
 * and, with a device attached, its samples have run out too. Handles name a slot by index and
 * generation, so one left over from a destroyed source finds nothing.
 */
#include "engine/audio/mixer/Mixer.h"

#include "engine/audio/mixer/SoundSource.h"
#include "engine/core/FreeSlots.h"

#include <algorithm>
#include <cmath>

namespace wf {

Mixer::Mixer() {
    // Room for a busy scene up front, so early frames do not grow the table under the lock.
    sources_.reserve(256);
}

Mixer::~Mixer() = default;

SoundSource Mixer::createSource() {
    std::lock_guard lock(mutex_);
    const std::uint32_t index = takeFreeSlot(freeSlots_, sources_);
    Source& s = sources_[index];
    // A reused slot still carries the volume, loop and pause flags of its last owner, so all
    // fields are reset except the generation, which goes into the handle.
    s.alive = true;
    s.clip.reset();
    s.volume = 1;
    s.loop = false;
    s.paused = false;
    s.main = Voice{};
    s.oneShots.clear();
    return SoundSource(this, index, s.generation);
}

// The caller must hold mutex_ and drop the pointer before unlocking, because createSource can grow
// sources_ and move its elements.
Mixer::Source* Mixer::find(Id id) {
    if (id.index >= sources_.size()) return nullptr;
    Source& s = sources_[id.index];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const Mixer::Source* Mixer::find(Id id) const {
    return const_cast<Mixer*>(this)->find(id);
}

void Mixer::destroySource(Id id) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    s->alive = false;
    // Makes old handles stale before the slot is reused: a handle with generation 3 no longer
    // matches a slot now at 4.
    ++s->generation;
    s->clip.reset();
    s->main = Voice{};
    s->oneShots.clear();
    freeSlots_.push_back(id.index);
}

float Mixer::clampGain(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

void Mixer::startVoice(Voice& v, std::shared_ptr<const AudioClip> clip, float scale) {
    // Decided before the move below empties clip. A null or zero-length clip leaves the voice
    // stopped for both clocks, which also keeps a zero length out of the fmod in update.
    const bool audible = clip && clip->lengthSeconds() > 0;
    v.clip = audible ? std::move(clip) : nullptr;
    v.scale = scale;
    v.clock = 0;
    v.cursor = 0;
    v.playing = audible;
    v.sounding = audible;
}

void Mixer::update(float unscaledDt) {
    std::lock_guard lock(mutex_);
    // A NaN step added to a looping voice would stay in its clock for good, since fmod of NaN is
    // NaN.
    if (paused_ || !std::isfinite(unscaledDt) || unscaledDt <= 0) return;
    const double dt = unscaledDt;
    auto advance = [&](Voice& v, bool loop) {
        if (!v.playing) return;
        v.clock += dt;
        const double length = v.clip->lengthSeconds();
        if (v.clock < length) return;
        if (loop) {
            // Keeps the overshoot, even when a step is longer than the clip: with length 2, a
            // clock of 1.5 and a step of 3 make 4.5, which wraps to 0.5.
            v.clock = std::fmod(v.clock, length);
        } else {
            // cursor and sounding stay untouched, so render can still finish the tail on a device.
            v.playing = false;
            v.clock = 0;
        }
    };
    for (Source& s : sources_) {
        if (!s.alive || s.paused) continue;
        advance(s.main, s.loop);
        if (reclaimable(s.main)) s.main = Voice{};
        for (Voice& v : s.oneShots) advance(v, false);
        std::erase_if(s.oneShots, [this](const Voice& v) { return reclaimable(v); });
    }
}

// Adds into out so that voices sum, and keeps its place in cursor between blocks. A looping clip
// of 1000 frames in a block of 1024 wraps once and ends with cursor at 24. A clip that ends
// exactly with the block is marked silent on the next call.
void Mixer::mixVoice(Voice& v, bool loop, float gain, float* out, std::size_t frames) {
    const std::size_t n = v.clip ? v.clip->frames() : 0;
    if (n == 0) {
        v.sounding = false;
        return;
    }
    const float* in = v.clip->samples().data();
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.cursor >= n) {
            if (!loop) {
                v.sounding = false;
                return;
            }
            v.cursor = 0;
        }
        out[2 * i] += in[2 * v.cursor] * gain;
        out[2 * i + 1] += in[2 * v.cursor + 1] * gain;
        ++v.cursor;
    }
}

void Mixer::render(float* out, std::size_t frames) {
    // Filled before the paused check, so a paused mixer still hands the device silence rather than
    // leftover memory.
    std::fill(out, out + frames * AudioClip::kChannels, 0.0f);
    std::lock_guard lock(mutex_);
    renderedFrames_ += frames;
    if (paused_) return;
    for (Source& s : sources_) {
        if (!s.alive || s.paused) continue;
        if (s.main.sounding) mixVoice(s.main, s.loop, s.volume, out, frames);
        for (Voice& v : s.oneShots)
            if (v.sounding) mixVoice(v, false, s.volume * v.scale, out, frames);
    }
    float peak = 0;
    for (std::size_t i = 0; i < frames * AudioClip::kChannels; ++i) {
        // The listener volume is applied before the clamp: two voices at 0.8 sum to 1.6, and at
        // volume 0.5 come out as 0.8 without clipping.
        out[i] = std::clamp(out[i] * listenerVolume_, -1.0f, 1.0f);
        peak = std::max(peak, std::abs(out[i]));
    }
    // Below a 16-bit step nothing is heard.
    if (peak >= 1.0f / 32768) audibleFrames_ += frames;
}

std::uint64_t Mixer::renderedFrames() const {
    std::lock_guard lock(mutex_);
    return renderedFrames_;
}

std::uint64_t Mixer::audibleFrames() const {
    std::lock_guard lock(mutex_);
    return audibleFrames_;
}

void Mixer::setListenerVolume(float volume) {
    std::lock_guard lock(mutex_);
    listenerVolume_ = clampGain(volume);
}

float Mixer::listenerVolume() const {
    std::lock_guard lock(mutex_);
    return listenerVolume_;
}

void Mixer::pauseAll() {
    std::lock_guard lock(mutex_);
    paused_ = true;
}

void Mixer::resumeAll() {
    std::lock_guard lock(mutex_);
    paused_ = false;
}

bool Mixer::paused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

void Mixer::setDeviceAttached(bool attached) {
    std::lock_guard lock(mutex_);
    deviceAttached_ = attached;
}

int Mixer::playingVoiceCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Source& s : sources_) {
        // A source's own pause takes its voices out of the count; pauseAll does not.
        if (!s.alive || s.paused) continue;
        n += s.main.playing ? 1 : 0;
        for (const Voice& v : s.oneShots) n += v.playing ? 1 : 0;
    }
    return n;
}

}  // namespace wf
