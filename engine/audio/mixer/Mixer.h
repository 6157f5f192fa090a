#pragma once
// Sources, their voices and the listener, mixed into float stereo.
//
// Two clocks run per voice. The frame clock (update, main thread) answers is-playing and the
// playback time, so answers are the same with or without a device and repeat run to run. The
// render cursor (render, the device's thread) only produces the sound. Every member locks one
// mutex; render never allocates and never frees a clip.

#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace wf {

class SoundSource;

class Mixer {
public:
    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    /// A new source: no clip, volume 1, no loop, stopped. It must not outlive the mixer.
    SoundSource createSource();

    /// Advances every playing voice's clock by `unscaledDt` seconds (once per frame; time scale does
    /// not apply to audio). Voices that reach their clip's end stop.
    void update(float unscaledDt);
    /// Mixes `frames` interleaved stereo frames into `out` (overwritten), clamped to −1…1.
    /// Called from the device thread; also usable directly, e.g. by tests.
    void render(float* out, std::size_t frames);

    /// Master gain, clamped to 0…1 (non-finite reads as 0).
    void setListenerVolume(float volume);
    float listenerVolume() const;
    /// Holds every voice where it is: clocks stop and the output is silent. Paused voices still
    /// count as playing; sources played while paused start when resumed.
    void pauseAll();
    void resumeAll();
    bool paused() const;

    /// True while a device consumes render(): a voice whose clock has ended then keeps rendering
    /// the rest of its samples instead of being cut at the frame clock.
    void setDeviceAttached(bool attached);
    /// Voices whose clock is running, over all sources.
    int playingVoiceCount() const;
    /// Frames render() has produced so far, and how many of them came in blocks with sound in
    /// them: what a page or a test reads to know that sound really reaches the device.
    std::uint64_t renderedFrames() const;
    std::uint64_t audibleFrames() const;

private:
    friend class SoundSource;

    struct Voice {
        std::shared_ptr<const AudioClip> clip;  // released on the main thread only
        float scale = 1;                        // one-shot volume scale
        double clock = 0;                       // frame-clock position, seconds
        bool playing = false;                   // frame-clock state: the is-playing answer
        std::size_t cursor = 0;                 // render position, frames
        bool sounding = false;                  // render state, cleared by render at the clip's end
    };
    struct Source {
        std::uint32_t generation = 0;
        bool alive = false;
        std::shared_ptr<const AudioClip> clip;
        float volume = 1;
        bool loop = false;
        bool paused = false;  // held by SoundSource::pause: clocks stop, nothing renders
        Voice main;
        std::vector<Voice> oneShots;
    };
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
    };

    Source* find(Id id);
    const Source* find(Id id) const;
    void destroySource(Id id);
    static void mixVoice(Voice& v, bool loop, float gain, float* out, std::size_t frames);
    static void startVoice(Voice& v, std::shared_ptr<const AudioClip> clip, float scale);
    static float clampGain(float v);
    bool reclaimable(const Voice& v) const { return !v.playing && (!v.sounding || !deviceAttached_); }

    mutable std::mutex mutex_;
    std::vector<Source> sources_;
    std::vector<std::uint32_t> freeSlots_;
    float listenerVolume_ = 1;
    std::uint64_t renderedFrames_ = 0;
    std::uint64_t audibleFrames_ = 0;
    bool paused_ = false;
    bool deviceAttached_ = false;
};

}  // namespace wf
