/*
 * Chooses the backend at construction: the SDL device when one is wanted and opens, otherwise the
 * null one, so backend_ is set by the time the constructor ends.
 */
#include "engine/audio/mixer/AudioSystem.h"

#include "engine/audio/mixer/NullAudioBackend.h"
#include "engine/audio/mixer/SdlAudioBackend.h"

#include <cstdio>

namespace wf {

AudioSystem::AudioSystem(AudioOptions options) {
    if (options.useDevice) {
        std::string error;
        backend_ = SdlAudioBackend::open(mixer_, options.driver, options.device, error);
        if (!backend_) {
            const std::string line = "audio: " + error + "; continuing without sound on the null backend";
            if (options.warn)
                options.warn(line);
            else
                std::fprintf(stderr, "warning: %s\n", line.c_str());
        }
    }
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
}

AudioSystem::~AudioSystem() {
    // Ends the device's callbacks while the mixer's mutex and sources still exist.
    backend_.reset();
}

}  // namespace wf
