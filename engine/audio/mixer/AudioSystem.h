#pragma once
// Owns the mixer and the backend it plays through. Without a usable device it falls back to the
// null backend with one warning line, and never fails.

#include "engine/audio/mixer/AudioBackend.h"
#include "engine/audio/mixer/Mixer.h"
#include "engine/audio/mixer/SoundSource.h"

#include <functional>
#include <memory>
#include <string>

namespace wf {

struct AudioOptions {
    bool useDevice = true;  ///< false: null backend straight away, no warning (headless runs, tests)
    std::string driver;     ///< SDL audio driver, e.g. "pulseaudio"; empty: SDL's choice
    std::string device;     ///< device name; empty: the default device
    /// Receives the fallback warning line; empty prints it to stderr.
    std::function<void(const std::string&)> warn;
};

class AudioSystem {
public:
    explicit AudioSystem(AudioOptions options = {});
    /// Closes the device before the mixer goes; every SoundSource must be gone by then.
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    Mixer& mixer() { return mixer_; }
    const Mixer& mixer() const { return mixer_; }
    const AudioBackend& backend() const { return *backend_; }
    /// Same as mixer().createSource().
    SoundSource createSource() { return mixer_.createSource(); }
    /// Advances playback by the frame's unscaled time in seconds; call once per frame.
    void update(float unscaledDt) { mixer_.update(unscaledDt); }

private:
    Mixer mixer_;  // declared first so it outlives the device thread that renders it
    std::unique_ptr<AudioBackend> backend_;
};

}  // namespace wf
