#pragma once
// A mixer-side sound source: one clip with volume and loop, plus any number of overlapping
// one-shots. Move-only handle; destroying it silences everything it plays.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>

namespace wf {

class Mixer;

class SoundSource {
public:
    /// An empty handle: setters do nothing, getters read stopped defaults.
    SoundSource() = default;
    SoundSource(SoundSource&& other) noexcept;
    SoundSource& operator=(SoundSource&& other) noexcept;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;
    ~SoundSource();

    /// False for an empty or moved-from handle.
    bool valid() const { return mixer_ != nullptr; }

    /// Sets the clip that play() plays; a different clip stops the current playback (not one-shots).
    void setClip(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip() const;
    /// Source gain 0…1 (clamped; non-finite reads as 0); applies at once, one-shots included.
    void setVolume(float volume);
    float volume() const;
    /// Whether play() repeats the clip until stopped; a change applies to the playback under way.
    void setLoop(bool loop);
    bool loop() const;

    /// Plays the clip from its start, restarting it if already playing. Without a clip it only stops.
    void play();
    /// Stops the clip and every one-shot of this source (a paused source too).
    void stop();
    /// Holds everything this source plays where it is; is-playing reads false until unPause().
    /// One-shots started while paused wait for unPause(); play() and stop() end the pause.
    void pause();
    void unPause();
    bool paused() const;
    /// Plays `clip` once as an independent voice at volume() * `volumeScale` (negative reads as 0),
    /// overlapping whatever else plays. The clip and loop settings are unchanged.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);

    /// True while the clip or any one-shot plays on the frame clock and the source is not paused.
    bool isPlaying() const;
    /// Seconds into the clip's current playback (wrapping when looping; held while paused); 0 when
    /// it is not playing.
    float time() const;
    /// Voices of this source playing now: the clip (0 or 1) plus its one-shots; 0 while paused.
    int playingVoiceCount() const;

private:
    friend class Mixer;
    SoundSource(Mixer* mixer, std::uint32_t index, std::uint32_t generation)
        : mixer_(mixer), index_(index), generation_(generation) {}
    /// Runs f(Mixer::Source&) under the mixer's lock, if the source is still there.
    template <class F>
    void change(F&& f);
    /// f(const Mixer::Source&)'s answer under the mixer's lock, or `otherwise` without a source.
    template <class T, class F>
    T read(T otherwise, F&& f) const;

    Mixer* mixer_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace wf
