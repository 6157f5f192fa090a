/*
 * Passes the player's first entry on by setting StartSay, which NpcCanSpeak reads in its own
 * update; HisSay makes later entries do nothing.
 */
#include "npc/NpcCanSpeakTrigger.h"

#include "engine/physics/Collider.h"

namespace wf {

void NpcCanSpeakTrigger::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") || HisSay) return;
    HisSay = true;
    HumanNPC->StartSay = true;
}

namespace {
const Registration<NpcCanSpeakTrigger> kNpcCanSpeakTrigger("NpcCanSpeakTrigger", [](auto& t) {
    WF_FIELDS(t, HumanNPC);
    WF_STATE(t, HisSay);
});
}  // namespace

}  // namespace wf
