/*
 * Once a frame, drops the entries whose component is gone and advances the active and enabled rest
 * by the world's delta time, Animations before Animators, each list in the order of its add calls.
 */
#include "engine/anim/AnimationModule.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace wf {

void AnimationModule::add(Animation& animation) {
    animations_.emplace_back(&animation);
}
void AnimationModule::add(Animator& animator) {
    animators_.emplace_back(&animator);
}

namespace {

template <class T>
void advanceAll(std::vector<Ref<T>>& list, float dt) {
    // Only empty refs are erased; a disabled component keeps its place and advances again once
    // enabled.
    std::erase_if(list, [](const Ref<T>& r) { return r.empty(); });
    // Index loop: posing does not add components, but a removed one reads empty.
    for (size_t i = 0; i < list.size(); ++i)
        if (T* c = list[i].get(); c && c->isActiveAndEnabled()) c->advance(dt);
}

}  // namespace

void AnimationModule::afterUpdate(World& world) {
    const float dt = world.time().deltaTime;
    advanceAll(animations_, dt);
    advanceAll(animators_, dt);
}

namespace {
const ModuleRegistration<AnimationModule> kAnimationModule(40);
}  // namespace

}  // namespace wf
