#include "engine/anim/AnimationState.h"

#include "engine/core/Ref.h"

namespace wf {

AnimationState::AnimationState(std::string name, Asset<AnimationClip> clip)
    : name_(std::move(name)), clip_(std::move(clip)), wrapMode_(clip_->wrapMode) {}

float AnimationState::normalizedTime() const {
    return length() > 0 ? time_ / length() : 0.0f;
}

void AnimationState::setWeight(float weight) {
    weight_ = weight;
    fading_ = false;
    stopAtZero_ = false;
}

void AnimationState::fadeTo(float target, float seconds, bool stopAtZero) {
    if (seconds <= 0) {
        setWeight(target);
        if (target <= 0 && stopAtZero) ended_ = true;
        return;
    }
    // A fixed rate of one full weight per fade time: calling again every frame
    // with the same target (the usual way of driving it) leaves the fade unchanged.
    fading_ = true;
    fadeTarget_ = target;
    fadeRate_ = 1.0f / seconds;
    stopAtZero_ = stopAtZero;
}

AnimationState* AnimationStateRef::checked() const {
    AnimationState* s = get();
    if (!s) throw NullReferenceError(this, "there is no animation state '" + name_ + "'");
    return s;
}

}  // namespace wf
