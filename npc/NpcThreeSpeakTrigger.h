#pragma once
// The trigger volume of a sequenced NPC: each entry of the player starts the
// NPC's next part.

#include "engine/core/Core.h"
#include "npc/NpcThreeSpeak.h"

namespace wf {

class NpcThreeSpeakTrigger final : public Component {
public:
    Ref<NpcThreeSpeak> HumanNPC;  ///< the NPC to drive

    /// A collider of an object tagged "Player" calls HumanNPC's AddSpeakCount, on every entry.
    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
