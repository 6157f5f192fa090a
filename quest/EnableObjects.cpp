/*
 * Keeps a set of objects and a panel hidden until the player touches the pickup, then reveals them
 * all and removes itself.
 */
#include "quest/EnableObjects.h"

#include "engine/physics/Collider.h"

namespace wf {

void EnableObjects::start() {
    SkillPreview->setActive(false);
    for (const Ref<GameObject>& o : ActivateThisObjects) o->setActive(false);
}

void EnableObjects::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    SkillPreview->setActive(true);
    for (const Ref<GameObject>& o : ActivateThisObjects) o->setActive(true);
    world().instantiate(*SoundEffect, transform().position(), kIdentity);
    // The pickup goes last, after its position has been used for the sound, and cannot be taken
    // again.
    world().destroy(gameObject());
}

namespace {
const Registration<EnableObjects> kEnableObjects("EnableObjects", [](auto& t) {
    WF_FIELDS(t, SkillPreview, ActivateThisObjects, SoundEffect);
});
}  // namespace

}  // namespace wf
