#pragma once
// The trigger volume that starts an NpcCanSpeak: the first time the player
// enters it, the NPC's conversation is asked for.

#include "engine/core/Core.h"
#include "npc/NpcCanSpeak.h"

namespace wf {

class NpcCanSpeakTrigger final : public Component {
public:
    Ref<NpcCanSpeak> HumanNPC;  ///< the NPC to start
    bool HisSay = false;        ///< runtime: the trigger has fired

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
