/*
 * Passes each entry of a collider tagged "Player" on to HumanNPC, which keeps the place in the
 * conversation, so this component holds no progress itself.
 */
#include "npc/NpcThreeSpeakTrigger.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

namespace wf {

void NpcThreeSpeakTrigger::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) HumanNPC->AddSpeakCount();
}

namespace {
const Registration<NpcThreeSpeakTrigger> kNpcThreeSpeakTrigger("NpcThreeSpeakTrigger",
                                                               [](auto& t) { WF_FIELDS(t, HumanNPC); });
}  // namespace

}  // namespace wf
