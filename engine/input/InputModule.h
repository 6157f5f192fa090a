#pragma once
// The input layer in the frame: owns the world's Input state and, at the start
// of each frame, lets the active backend (SDL events, a scripted timeline, or a
// test) report what happened before the frame's state is made.

#include "engine/core/Module.h"
#include "engine/input/Input.h"

#include <functional>

namespace wf {

class World;

class InputModule final : public Module {
public:
    /// Reports what happened since the previous frame into `input` (before beginFrame).
    using Feeder = std::function<void(Input& input, const World& world)>;

    explicit InputModule(World& world);
    void beginFrame(World& world) override;

    Input& input() { return input_; }
    const Input& input() const { return input_; }
    /// Sets the backend that reports events each frame; empty for none (tests report directly).
    void setFeeder(Feeder feeder) { feeder_ = std::move(feeder); }

private:
    Input input_;
    Feeder feeder_;
};

/// The input state of a world.
Input& inputOf(World& world);

}  // namespace wf
