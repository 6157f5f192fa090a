#pragma once
// The backend for headless runs and tests: nothing is rendered; the frame clock alone runs playback.

#include "engine/audio/mixer/AudioBackend.h"

namespace wf {

class NullAudioBackend : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    bool rendersSound() const override { return false; }
};

}  // namespace wf
