#pragma once
// Clip selection for a player animated by named clips (the keyboard player).
// Every frame it reads the "Horizontal" and "Vertical" axes and whether the
// character controller's last move touched ground, and cross-fades to idle,
// run, strafe right or left, walk back, jump, swim or swim-idle. In water it
// switches off the motor's jumping and the attack component; on land it
// switches both on again.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Core.h"

namespace wf {

class PlayerAnimation : public Component {
public:
    float runMaxAnimationSpeed = 1;   ///< playback speed of the run, right and left clips
    float backMaxAnimationSpeed = 1;  ///< playback speed of the back clip
    Ref<GameObject> player;      ///< carries the controller, the input controller, the motor and the attacks;
                                 ///< empty: this object
    Ref<GameObject> mainModel;   ///< whose legacy animation plays the clips; empty: this object
    Asset<AnimationClip> idle;   ///< standing
    Asset<AnimationClip> run;    ///< moving forward
    Asset<AnimationClip> right;  ///< moving right
    Asset<AnimationClip> left;   ///< moving left
    Asset<AnimationClip> back;   ///< moving backward
    Asset<AnimationClip> jump;   ///< in the air; held at its last frame
    Asset<AnimationClip> hurt;   ///< not played here; the attack component takes it for its hurt reaction
    Asset<AnimationClip> swimming;      ///< swimming with input
    Asset<AnimationClip> swimmingIdle;  ///< floating without input

    /// Fills the empty references and sets the clips' speeds and the jump clip's wrap mode.
    void start() override;
    /// Chooses and cross-fades to this frame's clip; switches jumping and attacks by the water flag.
    void update() override;
};

}  // namespace wf
