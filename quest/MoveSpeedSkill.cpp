/*
 * Looks the player up once at start, then on pickup sends it the speed factor as a named message.
 */
#include "quest/MoveSpeedSkill.h"

#include "engine/physics/Collider.h"

namespace wf {

void MoveSpeedSkill::start() {
    playerTR = world().findWithTag("Player");
    SkillPreview->setActive(false);
}

void MoveSpeedSkill::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    SkillPreview->setActive(true);
    world().instantiate(*SoundEffect, transform().position(), kIdentity);
    // Sent before the pickup is removed; the removal means each pickup applies its factor once.
    playerTR->sendMessage("SetNewMoveSpeed", MovementMultiplier, true);
    world().destroy(gameObject());
}

namespace {
const Registration<MoveSpeedSkill> kMoveSpeedSkill("MoveSpeedSkill", [](auto& t) {
    WF_STATE(t, playerTR);
    WF_FIELDS(t, SkillPreview, SoundEffect, MovementMultiplier);
});
}  // namespace

}  // namespace wf
