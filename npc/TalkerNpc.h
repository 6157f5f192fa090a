#pragma once
// An NPC that opens a dialogue window while the player stands in its trigger
// volume: it turns toward the player until within 10° of facing them, then
// greets (a voice line at the first greeting of the level, the talking clip,
// idle again after it), hides the chosen on-screen controls, stopping the
// drag joystick among them, and shows the window. The window's controls call
// DisableWindows and DialogEnd.

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"

#include <vector>

namespace wf {

class TalkerNpc final : public Component {
public:
    Ref<Transform> Npc;           ///< the model turned and animated; carries the animation and voice
    Ref<GameObject> playergo;     ///< runtime: the object tagged "Player", from the start hook
    Asset<AnimationClip> Idle;    ///< idle clip, played by name on Npc
    Asset<AnimationClip> Rotate;  ///< clip played while turning
    Asset<AnimationClip> Say;     ///< talking clip; its length is the talking time
    int LookOnTarget = 0;         ///< runtime: 0 turning, 1 facing reached this frame, 2 greeted
    float rotateSpeed = 0;        ///< turning fraction per second
    bool startAU = false;         ///< runtime: a voice line has played this level
    std::vector<Asset<AudioClip>> sayClip;           ///< voice lines, one picked at random; empty: silent
    Ref<GameObject> WelcomeWindow;                   ///< the dialogue window
    std::vector<Ref<GameObject>> DisableUIElements;  ///< controls hidden while the dialogue is open
    bool Once = false;                               ///< the dialogue opens only once
    bool active = false;                             ///< runtime: the player is inside the trigger volume

    /// Finds the player, idles and hides the window.
    void start() override;
    /// While the player is inside: turn, then greet once facing them.
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    /// Plays Idle on Npc (a delayed invocation after the greeting).
    void IdleAnim();
    /// Hides the window and shows the controls again; without Once the NPC greets again.
    void DisableWindows();
    /// Shows the controls again and leaves the window and the greeting as they are.
    void DialogEnd();

private:
    void showControls(bool shown);
};

}  // namespace wf
