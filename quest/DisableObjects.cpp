/*
 * Keeps a panel and a list of objects in opposite states: start hides the panel and switches the
 * list on, and the player's pickup reverses both before the object removes itself.
 */
#include "quest/DisableObjects.h"

#include "engine/physics/Collider.h"

namespace wf {

void DisableObjects::start() {
    SkillPreview->setActive(false);
    for (const Ref<GameObject>& o : ActivateThisObjects) o->setActive(true);
}

void DisableObjects::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    SkillPreview->setActive(true);
    for (const Ref<GameObject>& o : ActivateThisObjects) o->setActive(false);
    world().instantiate(*SoundEffect, transform().position(), kIdentity);
    world().destroy(gameObject());
}

namespace {
const Registration<DisableObjects> kDisableObjects("DisableObjects", [](auto& t) {
    WF_FIELDS(t, SkillPreview, ActivateThisObjects, SoundEffect);
});
}  // namespace

}  // namespace wf
