#pragma once
// Advances every Animation and Animator of a world once a frame, after the
// frame ticks and the routines and invocations that are due, so that the late
// ticks (cameras, followers) and the next frame's game code see the pose.
// Scaled frame time drives them: a time scale of 0 holds every pose.

#include "engine/core/Module.h"
#include "engine/core/Ref.h"

#include <vector>

namespace wf {

class Animation;
class Animator;
class World;

class AnimationModule final : public Module {
public:
    explicit AnimationModule(World&) {}

    /// Starts advancing a component (done by its awake); removed ones drop out by themselves.
    void add(Animation& animation);
    void add(Animator& animator);

    void afterUpdate(World& world) override;

private:
    // In the order they woke, so a frame's result does not depend on memory layout.
    std::vector<Ref<Animation>> animations_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace wf
