#pragma once
// The playback state of one clip on one Animation: time, speed, weight, layer,
// wrap mode and whether it plays. Reached by clip name through Animation::state.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Assets.h"

#include <memory>
#include <string>
#include <vector>

namespace wf {

class Animation;

class AnimationState {
public:
    AnimationState(std::string name, Asset<AnimationClip> clip);

    /// The name the clip is played by.
    const std::string& name() const { return name_; }
    const AnimationClip& clip() const { return *clip_; }
    const Asset<AnimationClip>& clipAsset() const { return clip_; }
    /// Clip length in seconds.
    float length() const { return clip_->length; }

    /// Playback time in seconds; grows past the length while a looping clip repeats.
    float time() const { return time_; }
    void setTime(float seconds) { time_ = seconds; }
    /// Time as a fraction of the length (1 = one pass); 0 for a clip of length 0.
    float normalizedTime() const;
    void setNormalizedTime(float t) { time_ = t * length(); }
    /// Playback rate; 1 is normal, negative plays backwards.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    /// Blend weight, 0…1 normally; setting it ends a fade in progress.
    float weight() const { return weight_; }
    void setWeight(float weight);
    /// Blend layer: higher layers override lower ones.
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    /// Starts out as the clip's wrap mode.
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode mode) { wrapMode_ = mode; }
    /// True while the clip plays (a queued copy waiting for its turn is not enabled yet).
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    /// True for the copy made by a queued or play-now call; it goes away once it stops.
    bool isCopy() const { return copy_; }

private:
    friend class Animation;

    // Clip time to sample this frame, after the wrap mode.
    float clipTime() const { return AnimationClip::wrapTime(time_, length(), wrapMode_); }
    void fadeTo(float target, float seconds, bool stopAtZero);

    std::string name_;
    Asset<AnimationClip> clip_;
    float time_ = 0;
    float speed_ = 1;
    float weight_ = 0;
    int layer_ = 0;
    WrapMode wrapMode_;
    bool enabled_ = false;

    bool copy_ = false;
    bool waiting_ = false;  // queued copy not started yet
    int queueMode_ = 0;     // PlayMode of a waiting copy
    float queueFade_ = 0;   // fade-in of a waiting copy; 0: starts at full weight
    bool fading_ = false;
    float fadeTarget_ = 0;
    float fadeRate_ = 0;  // weight per second
    bool stopAtZero_ = false;
    bool ended_ = false;      // reached its end (Once) or faded out this frame: stops after posing
    bool passEnded_ = false;  // finished a pass this frame, which lets a queued copy start
    std::vector<int> bindings_;
};

/// A handle to an animation state: reads empty when there is no such state or
/// it was removed, and `->` on an empty one throws NullReferenceError.
class AnimationStateRef {
public:
    AnimationStateRef() = default;
    AnimationStateRef(const std::shared_ptr<AnimationState>& state, std::string name)
        : state_(state), name_(std::move(name)) {}

    /// The state, or nullptr.
    AnimationState* get() const { return state_.lock().get(); }
    AnimationState* operator->() const { return checked(); }
    AnimationState& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    AnimationState* checked() const;
    std::weak_ptr<AnimationState> state_;
    std::string name_;
};

}  // namespace wf
