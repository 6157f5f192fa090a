#include "combat/Status.h"

#include <algorithm>

namespace wf {

int Status::OnDamage(int amount) {
    if (dead) return 0;
    const int taken = amount <= 0 ? 1 : amount;
    health -= taken;
    if (health < 1) {
        dead = true;
        health = 0;
        Death();
    }
    return taken;
}

void Status::Heal(int hp, int /*mp*/) {
    health = std::min(health + hp, maxHealth);
}

void Status::Death() {
    GameObject& self = gameObject();
    // Sent as a message that expects a receiver: without a coin counter the log says so.
    if (self.compareTag("Player")) self.sendMessage("DisableCoins", {}, true);
    const Vec3 position = transform().position();
    const Quat rotation = transform().rotation();
    // Removed first: a missing death body still leaves the character dead and gone.
    world().destroy(self);
    world().instantiate(*deathBody, position, rotation);
}

namespace {
const Registration<Status> kStatus("Status", [](auto& t) {
    WF_FIELDS(t, maxHealth, health, dead, deathBody);
    WF_OPS(t, OnDamage, Death);
});
}  // namespace

}  // namespace wf
