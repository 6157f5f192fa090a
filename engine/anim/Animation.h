#pragma once
// Legacy named-clip animation: plays, cross-fades, queues and blends clips by
// name and poses the object and its children every frame.
//
// Each clip of `clip` and `clips` gets a state under the clip's name. Every
// frame, after the frame ticks and the routines and invocations that are due
// (before the late ticks), the engine advances the playing states by the
// scaled frame time and writes the blended pose, so game code in late ticks
// and in the next frame sees it; a time scale of 0 holds every clip where it is.
// Calls from frame ticks, routines and invocations show in the same frame's pose.

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationState.h"
#include "engine/anim/PoseBlender.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wf {

/// Which playing clips a play or cross-fade stops. Values as the mainstream engines number them.
enum class PlayMode { StopSameLayer = 0, StopAll = 4 };
/// When a queued clip starts.
enum class QueueMode {
    CompleteOthers = 0,  ///< once the clips it would stop have finished (a looping one: at the end of a pass)
    PlayNow = 2,         ///< at once, as a fresh copy from time 0
};

class Animation final : public Component {
public:
    static constexpr float kDefaultFade = 0.3f;  ///< seconds

    // Designer fields.
    Asset<AnimationClip> clip;                ///< the default clip, played by play() and at start
    std::vector<Asset<AnimationClip>> clips;  ///< clips playable by their names
    bool playAutomatically = true;            ///< play the default clip when enabled and nothing plays

    /// Plays the default clip; false when there is none.
    bool play();
    bool play(PlayMode mode);
    /// Plays the named clip at full weight and stops the others of its layer (or all). A clip that
    /// is already playing goes on from where it is. False (with a warning, once per name) when
    /// there is no such clip.
    bool play(const std::string& name);
    bool play(const std::string& name, PlayMode mode);
    /// Fades the named clip in and the others of its layer (or all) out over `fadeLength` seconds,
    /// linearly; the faded-out ones stop. A clip that is already playing goes on from where it is.
    void crossFade(const std::string& name);
    void crossFade(const std::string& name, float fadeLength, PlayMode mode = PlayMode::StopSameLayer);
    /// Moves the named clip's weight to `targetWeight` over `fadeLength` seconds, starting it if
    /// needed; other clips are left alone.
    void blend(const std::string& name, float targetWeight = 1.0f, float fadeLength = kDefaultFade);
    /// Plays a fresh copy of the named clip from time 0, now or after the clips it would stop have
    /// finished. Returns the copy (empty when there is no such clip); it goes away once it stops.
    AnimationStateRef playQueued(const std::string& name, QueueMode queue = QueueMode::CompleteOthers,
                                 PlayMode mode = PlayMode::StopSameLayer);
    /// The same, fading the copy in (and the clips it stops out) over `fadeLength` seconds.
    AnimationStateRef crossFadeQueued(const std::string& name, float fadeLength = kDefaultFade,
                                      QueueMode queue = QueueMode::CompleteOthers,
                                      PlayMode mode = PlayMode::StopSameLayer);
    /// Stops every clip, rewinds it and drops the queue; the pose stays where it is.
    void stop();
    /// Stops and rewinds the named clip and its copies.
    void stop(const std::string& name);
    /// Puts every clip (or the named one) back to time 0.
    void rewind();
    void rewind(const std::string& name);
    /// True when any clip plays.
    bool isPlaying() const;
    /// True when the named clip or a started copy of it plays.
    bool isPlaying(const std::string& name) const;
    /// Writes the pose of the current times now, without advancing them.
    void sample();

    /// The state of the named clip; empty when there is none.
    AnimationStateRef state(const std::string& name);
    /// Adds a clip playable under `name` (the clip's own name when empty); replaces one of that name.
    void addClip(const Asset<AnimationClip>& clip, const std::string& name = {});
    /// Removes the named clip and its state.
    void removeClip(const std::string& name);
    /// Number of named clips.
    int clipCount();
    /// The named clip, or an empty asset.
    Asset<AnimationClip> getClip(const std::string& name);
    /// Every state, named ones first (in the order they were added), then the copies.
    std::vector<const AnimationState*> states() const;

    /// Advances playing clips by `dt` seconds of scaled time and poses the transforms (the engine calls
    /// this).
    void advance(float dt);

    void awake() override;
    void onEnable() override;

private:
    using StatePtr = std::shared_ptr<AnimationState>;

    void syncClips();
    AnimationState* named(const std::string& name);
    AnimationState* require(const std::string& name);
    bool inScope(const AnimationState& s, const AnimationState& target, PlayMode mode) const;
    void stopState(AnimationState& s);
    void startQueued(AnimationState& copy);
    StatePtr makeCopy(const AnimationState& original);
    void pose();
    void dropStoppedCopies();
    std::string owner() const;

    std::vector<StatePtr> states_;  // one per clip name
    std::vector<StatePtr> copies_;  // queued and play-now copies, in queue order
    // What syncClips last saw, so it rescans only when the designer fields change.
    std::vector<Asset<AnimationClip>> seenClips_;
    Asset<AnimationClip> seenDefault_;
    std::set<std::string> warned_;
    PoseBlender blender_;
    std::vector<AnimationState*> playing_;  // pose()'s scratch
};

}  // namespace wf
