#pragma once
// Where the mixer's output goes. The playback clock lives in the mixer, not here, so every
// backend gives the same is-playing answers.

namespace wf {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Short name for logs: "sdl" or "null".
    virtual const char* name() const = 0;
    /// True when the mixer's output reaches a device.
    virtual bool rendersSound() const = 0;
};

}  // namespace wf
