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

    /// Whether the left mouse button should act as a finger in the scene just loaded.
    using MouseTouchRule = std::function<bool(const World& world)>;

    explicit InputModule(World& world);
    void beginFrame(World& world) override;
    /// Applies the mouse-as-finger rule, if there is one, to the new scene.
    void sceneLoaded(World& world) override;

    Input& input() { return input_; }
    const Input& input() const { return input_; }
    /// Sets the backend that reports events each frame; empty for none (tests report directly).
    void setFeeder(Feeder feeder) { feeder_ = std::move(feeder); }
    /// Decides Input::setMouseAsTouch at every scene load from now on (the running scene at once);
    /// empty: the choice is left to whoever sets it.
    void setMouseTouchRule(MouseTouchRule rule, const World& world);

private:
    Input input_;
    Feeder feeder_;
    MouseTouchRule mouseTouchRule_;
};

/// The input state of a world.
Input& inputOf(World& world);

}  // namespace wf
