/*
 * Heals a player who touches it through Status, then leaves a sound object in its own place.
 */
#include "combat/HealingPotion.h"

#include "combat/Status.h"
#include "engine/physics/Collider.h"

namespace wf {

void HealingPotion::onTriggerEnter(Collider& other) {
    GameObject& target = other.gameObject();
    if (!target.compareTag("Player")) return;
    // Heal caps the result at maxHealth, so the pickup is used up even by a player at full health.
    target.getComponent<Status>()->Heal(giveHealth, 0);
    world().instantiate(*healthSound, transform().position(), transform().rotation());
    world().destroy(gameObject());
}

namespace {
const Registration<HealingPotion> kHealingPotion("HealingPotion",
                                                 [](auto& t) { WF_FIELDS(t, giveHealth, healthSound); });
}  // namespace

}  // namespace wf
