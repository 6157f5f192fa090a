/*
 * Hands over a key by setting a flag on the shared prompt, which DoorKeyUI reads when the player
 * asks to open.
 */
#include "quest/KeySkill.h"

#include "engine/physics/Collider.h"

namespace wf {

void KeySkill::start() {
    SkillPreview->setActive(false);
}

void KeySkill::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // The flag lives on the prompt, so it outlasts this pickup.
    DoorInterface->HaveKey = true;
    SkillPreview->setActive(true);
    world().instantiate(*SoundEffect, transform().position(), kIdentity);
    world().destroy(gameObject());
}

namespace {
const Registration<KeySkill> kKeySkill("KeySkill", [](auto& t) {
    WF_FIELDS(t, DoorInterface, SkillPreview, SoundEffect);
});
}  // namespace

}  // namespace wf
