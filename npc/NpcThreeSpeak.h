#pragma once
// An NPC with a conversation in parts: each entry of the player into its
// trigger (NpcThreeSpeakTrigger) starts the next part. The part's lines fade
// in as a subtitle on their own clock while the NPC turns until its forward
// ray sees the player, plays the part's voice line with the talking clip for
// SayClipLength seconds, then idles. After the last part it starts over, or
// with Finished falls silent for good.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "npc/NpcText.h"

#include <vector>

namespace wf {

class NpcThreeSpeak final : public Component {
public:
    Ref<Transform> player;         ///< runtime: the object tagged "Player", found at start
    bool StartSay = false;         ///< runtime: a part has been requested
    float rotateSpeed = 0;         ///< turning rate factor, per second
    Asset<AnimationClip> Idle;     ///< idle clip, played by name on this object's Animation
    Asset<AnimationClip> Rotate;   ///< turning clip
    Asset<AnimationClip> Say;      ///< talking clip
    float SayClipLength = 19;      ///< seconds every part is spoken
    bool isSay = false;            ///< runtime: the speaking time is over
    float timer = 0;               ///< runtime: seconds spent speaking the current part
    bool startAU = false;          ///< runtime: the current part's voice line has started
    bool LookOnTarget = false;     ///< runtime: the player has been seen; speaking is under way
    bool EndSay = false;           ///< runtime: the current part is over
    float GUILifeTime = 0;         ///< seconds the subtitle is held
    std::vector<NpcText> AllText;  ///< the parts, in order
    int SpeakCount = 0;            ///< index of the part to say next
    Ref<Text> Subbtitle;           ///< the subtitle element
    bool Finished = false;         ///< stop after the last part instead of starting over
    bool finished = false;         ///< runtime: the conversation is over for good

    /// Finds the player, hides the subtitle at once, plays Idle.
    void start() override;
    /// Turning, speaking and closing of the requested part (see the header comment).
    void update() override;
    /// Starts the part at SpeakCount: writes its lines, fades the subtitle in, restarts the speaking
    /// and starts WaitAlphaFade. Does nothing once finished; with no part at SpeakCount it does
    /// nothing and logs a warning.
    void AddSpeakCount();
    /// Waits GUILifeTime, fades the subtitle out over 0.5 s and moves SpeakCount on, wrapping to 0
    /// after the last part (and, with Finished, ending the conversation).
    Routine WaitAlphaFade();

private:
    void playByName(const Asset<AnimationClip>& clip);
};

}  // namespace wf
