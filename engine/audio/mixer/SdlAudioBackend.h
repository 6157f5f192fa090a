#pragma once
// Plays the mixer through an SDL2 audio device; SDL's callback thread pulls Mixer::render.

#include "engine/audio/mixer/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace wf {

class Mixer;

class SdlAudioBackend : public AudioBackend {
public:
    /// Opens `device` (empty: the default) on SDL driver `driver` (empty: SDL's choice) as 48 kHz
    /// float stereo, SDL converting to what the hardware takes. Returns null and sets `error` when
    /// no device can be opened. `mixer` must outlive the backend.
    static std::unique_ptr<SdlAudioBackend> open(Mixer& mixer, const std::string& driver,
                                                 const std::string& device, std::string& error);
    /// Closes the device, waiting for a callback under way to finish.
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    const char* name() const override { return "sdl"; }
    bool rendersSound() const override { return true; }
    /// SDL driver in use, e.g. "pulseaudio".
    const std::string& driver() const { return driver_; }
    /// Frames per callback the device settled on.
    int bufferFrames() const { return bufferFrames_; }

private:
    SdlAudioBackend(Mixer& mixer, std::uint32_t device, std::string driver, int bufferFrames);
    static void callback(void* mixer, unsigned char* stream, int bytes);

    Mixer& mixer_;
    std::uint32_t device_ = 0;
    std::string driver_;
    int bufferFrames_ = 0;
};

}  // namespace wf
