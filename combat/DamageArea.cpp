/*
 * Passes a fixed damage to the player's Status when the player enters; Status::OnDamage turns an
 * amount of 0 or less into 1.
 */
#include "combat/DamageArea.h"

#include "combat/Status.h"
#include "engine/physics/Collider.h"

namespace wf {

void DamageArea::onTriggerEnter(Collider& other) {
    GameObject& target = other.gameObject();
    if (target.compareTag("Player")) target.getComponent<Status>()->OnDamage(damage);
}

namespace {
const Registration<DamageArea> kDamageArea("DamageArea", [](auto& t) { WF_FIELDS(t, damage); });
}  // namespace

}  // namespace wf
