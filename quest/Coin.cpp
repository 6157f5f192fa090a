/*
 * Adds one to a coin count reached through the world, not stored in the coin, so the total
 * outlives the removed pickup.
 */
#include "quest/Coin.h"

#include "engine/physics/Collider.h"
#include "quest/NeededItems.h"

namespace wf {

void Coin::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    NeededItems::Coins(world()) += 1;
    world().instantiate(*PrefTr, transform().position(), transform().rotation());
    world().destroy(gameObject());
}

namespace {
const Registration<Coin> kCoin("Coin", [](auto& t) { WF_FIELDS(t, PrefTr); });
}  // namespace

}  // namespace wf
