#pragma once
// A sound source on an object: plays its clip (looping or not) and overlapping one-shots
// through the world's mixer.
//
// The designer fields may be written directly by game code: play() and playOneShot() apply them
// first, and the audio module applies them to every source once per frame, after the late
// ticks. A new clip stops the clip playing (not one-shots). The setters apply at once.
//
// With playOnAwake the clip plays whenever the source becomes enabled on an active object: when
// the object wakes (a scene load, a clone of a template), and again each time it is switched
// back on. Disabling the source or switching its object off stops everything it plays; removal
// frees its mixer source. A source that is not enabled on an active object cannot play.

#include "engine/audio/AudioClip.h"
#include "engine/audio/mixer/SoundSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"

#include <cstddef>
#include <memory>

namespace wf {

class AudioModule;

class AudioSource final : public Component {
public:
    // Designer fields, in registration order.
    Asset<AudioClip> clip;    ///< what play() plays
    float volume = 1;         ///< source gain 0…1; clamped (and written back) when applied
    bool loop = false;        ///< play() repeats the clip until stopped; applies to the playback under way
    bool playOnAwake = true;  ///< play the clip each time the source becomes enabled
    bool mute = false;        ///< silent without stopping: is-playing and time() go on as if heard

    AudioSource() = default;
    ~AudioSource() override;

    /// Plays the clip from its start, cutting off a playback under way (one-shots go on).
    /// Without a clip it only stops the clip. Logs a warning and does nothing when not enabled on
    /// an active object.
    void play();
    /// Stops the clip and every one-shot.
    void stop();
    /// Holds the clip and one-shots where they are; isPlaying() reads false until unPause().
    void pause();
    void unPause();
    /// Plays `oneShot` once at volume × `volumeScale` (negative reads as 0), overlapping whatever
    /// plays; the clip field is unchanged. An unset clip logs an error and plays nothing.
    void playOneShot(const Asset<AudioClip>& oneShot, float volumeScale = 1.0f);

    /// True while the clip or a one-shot plays (real time; the time scale does not pause audio).
    bool isPlaying() const;
    /// Seconds into the clip's playback (wrapping when looping); 0 when the clip is not playing.
    /// Hides Component::time(): reach the world's clocks through world().time().
    float time() const;
    /// Voices playing now: the clip (0 or 1) plus the one-shots.
    int playingVoiceCount() const;

    /// Set the field and apply it at once.
    void setClip(Asset<AudioClip> newClip);
    void setVolume(float newVolume);
    void setLoop(bool on);
    void setMute(bool on);

    // Operations callable by name (messages, UI bindings).
    void Play() { play(); }
    void Stop() { stop(); }
    void Pause() { pause(); }
    void UnPause() { unPause(); }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioModule;
    /// Pushes changed fields to the mixer source, made on first use; false when the source
    /// cannot hold one (not yet woken or removed).
    bool apply();
    bool canPlay(const char* what);
    void traceStart(const Asset<AudioClip>& played);
    void release();

    SoundSource source_;
    AudioModule* module_ = nullptr;
    std::size_t moduleIndex_ = 0;
    // What the mixer source holds, so the per-frame apply skips unchanged fields.
    std::shared_ptr<const AudioClip> appliedClip_;
    float appliedVolume_ = 1;
    bool appliedLoop_ = false;
    bool released_ = false;
};

}  // namespace wf
