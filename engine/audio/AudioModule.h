#pragma once
// The audio of a world: its mixer and backend, the global listener volume, and the
// frame step that keeps every AudioSource's playback clock on real time.
//
// Headless worlds play on the null backend; windowed ones open the default device and fall
// back to the null backend with one warning in the world's log. Either way the clocks advance
// by the frame's unscaled time after the late ticks, so is-playing answers are the same with
// and without a device and a time scale of 0 does not pause audio.

#include "engine/audio/mixer/AudioSystem.h"
#include "engine/core/Module.h"

#include <cstddef>
#include <vector>

namespace wf {

class AudioSource;
class World;

class AudioModule final : public Module {
public:
    explicit AudioModule(World& world);
    ~AudioModule() override;

    AudioSystem& system() { return system_; }
    Mixer& mixer() { return system_.mixer(); }

    /// Global listener volume, 0…1 (set clamps; non-finite reads as 0); kept across scene loads.
    float listenerVolume() const { return system_.mixer().listenerVolume(); }
    void setListenerVolume(float volume) { system_.mixer().setListenerVolume(volume); }

    /// AudioSources holding a mixer source now (woken and not yet removed).
    std::size_t sourceCount() const { return sources_.size(); }

    void afterLateUpdate(World& world) override;

private:
    friend class AudioSource;
    void add(AudioSource& source);
    void remove(AudioSource& source);

    AudioSystem system_;
    std::vector<AudioSource*> sources_;
};

/// The audio module of a world.
AudioModule& audioOf(World& world);

}  // namespace wf
