/*
 * Runs the feeder and then Input::beginFrame once per frame; in the other order each fed event
 * would show a frame late. Unscaled time keeps axis smoothing independent of the time scale.
 */
#include "engine/input/InputModule.h"

#include "engine/core/World.h"

namespace wf {

namespace {
const ModuleRegistration<InputModule> kInputModule(0);  // first: everything else reads input
}

InputModule::InputModule(World& world) {
    input_.setScreenSize(world.options().screenWidth, world.options().screenHeight);
    input_.setLog(&world.log());
}

void InputModule::beginFrame(World& world) {
    if (feeder_) feeder_(input_, world);
    input_.beginFrame(world.time().unscaledDeltaTime);
}

void InputModule::sceneLoaded(World& world) {
    if (mouseTouchRule_) input_.setMouseAsTouch(mouseTouchRule_(world));
}

void InputModule::setMouseTouchRule(MouseTouchRule rule, const World& world) {
    mouseTouchRule_ = std::move(rule);
    // Asks the rule now only when sceneIndex() is 0 or more; otherwise sceneLoaded asks it.
    if (mouseTouchRule_ && world.sceneIndex() >= 0) input_.setMouseAsTouch(mouseTouchRule_(world));
}

Input& inputOf(World& world) {
    return world.module<InputModule>().input();
}

}  // namespace wf
