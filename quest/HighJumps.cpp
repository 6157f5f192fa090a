/*
 * Looks the player up once at start, then on pickup hands it the new jump height as a named
 * message.
 */
#include "quest/HighJumps.h"

#include "engine/physics/Collider.h"

namespace wf {

void HighJumps::start() {
    playerTR = world().findWithTag("Player");
    SkillPreview->setActive(false);
}

void HighJumps::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    SkillPreview->setActive(true);
    // The message goes to the object found at start, not to the collider that entered.
    playerTR->sendMessage("SetNewHeight", NewHeight, true);
    world().instantiate(*SoundEffect, transform().position(), kIdentity);
    world().destroy(gameObject());
}

namespace {
const Registration<HighJumps> kHighJumps("HighJumps", [](auto& t) {
    WF_STATE(t, playerTR);
    WF_FIELDS(t, NewHeight, SkillPreview, SoundEffect);
});
}  // namespace

}  // namespace wf
