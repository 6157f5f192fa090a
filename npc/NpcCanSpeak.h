#pragma once
// An NPC that speaks once per level. When its NpcCanSpeakTrigger fires it
// turns toward the player until its forward ray (from 0.5 units up) meets the
// player, then plays its voice line once and cross-fades to its talking clip
// for as long as its idle clip lasts, and shows a box of text lines for
// GUILifeTime seconds from the first sighting. Its object carries the legacy
// animation with the clips and the audio source for the voice.

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "engine/ui/GUIStyle.h"

#include <string>
#include <vector>

namespace wf {

class NpcCanSpeak final : public Component {
public:
    Ref<Transform> player;          ///< runtime: the object tagged "Player", from the start hook
    bool StartSay = false;          ///< runtime: the trigger asked for the conversation
    float rotateSpeed = 0;          ///< turning fraction per second (frame time × this per frame)
    Asset<AnimationClip> Idle;      ///< idle clip; its length is also the speaking time
    Asset<AnimationClip> Rotate;    ///< clip played while turning
    Asset<AnimationClip> Say;       ///< talking clip
    float timer = 0;                ///< runtime: seconds spent speaking
    Asset<AudioClip> SayClip;       ///< the voice line
    bool startAU = false;           ///< runtime: the voice has started
    bool LookOnTarget = false;      ///< runtime: the player has been seen; speaking
    bool EndSay = false;            ///< runtime: the conversation is over
    bool activGUI = false;          ///< runtime: the text box is shown
    float _guiLifeTime = 0;         ///< runtime: seconds the box has been shown
    float GUILifeTime = 0;          ///< seconds the box stays up (0: never shown)
    GUIStyle backgroundStyle;       ///< style of the box
    GUIStyle textStyle;             ///< style of the lines; its font size is overwritten with somesize
    int offset = 35;                ///< pixels between the tops of the lines
    std::vector<std::string> text;  ///< the lines, top to bottom
    int BaseFontSize = 23;          ///< font size = screen width / this (0 or less: the GUI's default size)
    int somesize = 10;              ///< runtime: font size of the lines, pixels

    void start() override;
    void update() override;
    /// The box along the bottom of the screen and the lines from its middle down.
    void onGUI() override;

private:
    /// Casts the forward ray, logging "Hit" when it hits anything; true when it meets the player.
    bool rayMeetsPlayer();
};

}  // namespace wf
