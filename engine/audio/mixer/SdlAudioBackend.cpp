/*
 * Opens an SDL audio device whose callback thread pulls blocks of samples from the mixer. A
 * successful open leaves one hold on SDL's audio subsystem, which the destructor gives back; if
 * the device cannot be opened, open gives it back itself.
 */
#include "engine/audio/mixer/SdlAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/mixer/Mixer.h"

#include <SDL.h>

namespace wf {

namespace {
constexpr int kBufferFrames = 1024;  // about 21 ms at 48 kHz
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(Mixer& mixer, const std::string& driver,
                                                       const std::string& device, std::string& error) {
    // The hint only takes effect when this call is the one that starts SDL's audio subsystem.
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    const int initResult = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // Keeps the requested driver from carrying over to a later start of SDL audio.
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (initResult != 0) {
        error = std::string("SDL audio init failed: ") + SDL_GetError();
        return nullptr;
    }

    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioClip::kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to the hardware's format, so the callback always sees ours.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 0, &want, &have, 0);
    if (id == 0) {
        // The driver name and error text are copied into error before SDL_QuitSubSystem, which may
        // shut the driver down and change both.
        const char* current = SDL_GetCurrentAudioDriver();
        error = std::string("cannot open an audio device on driver ") + (current ? current : "(none)") +
                ": " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    std::unique_ptr<SdlAudioBackend> backend(
        new SdlAudioBackend(mixer, id, current ? current : "", have.samples));
    // SDL opens devices paused, so the mixer learns of the device before the first callback can
    // run. From then on update keeps voices whose samples are still being rendered.
    mixer.setDeviceAttached(true);
    SDL_PauseAudioDevice(id, 0);
    return backend;
}

SdlAudioBackend::SdlAudioBackend(Mixer& mixer, std::uint32_t device, std::string driver, int bufferFrames)
    : mixer_(mixer), device_(device), driver_(std::move(driver)), bufferFrames_(bufferFrames) {}

SdlAudioBackend::~SdlAudioBackend() {
    // Closing comes first: once detached, update may drop voices that are still sounding, and by
    // then no callback should be using them.
    SDL_CloseAudioDevice(device_);
    mixer_.setDeviceAttached(false);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::callback(void* mixer, unsigned char* stream, int bytes) {
    // bytes covers both channels: 1024 stereo frames of 4-byte floats arrive as 8192 bytes, and
    // 8192 / 8 gives 1024 again.
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * AudioClip::kChannels);
    static_cast<Mixer*>(mixer)->render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace wf
