#pragma once
// Health of the player and of each enemy. It counts damage down, dies once, and
// puts its death body in the character's place; the player's death also resets
// the coin counter through "DisableCoins".

#include "engine/core/Core.h"

namespace wf {

class Status final : public Component {
public:
    int maxHealth = 100;        ///< health ceiling
    int health = 100;           ///< current health, 0…maxHealth in normal play
    bool dead = false;          ///< set once, at death; never cleared
    Asset<Template> deathBody;  ///< cloned where the character was; must be set

    /// Takes `amount` (at least 1) off health and returns what was taken; 0 once dead.
    /// Health below 1 makes the character die.
    int OnDamage(int amount);
    /// Adds `hp` to health, capped at maxHealth; `mp` is accepted and ignored.
    void Heal(int hp, int mp);
    /// Player: "DisableCoins" to its own object. Then removes the object and clones deathBody there.
    void Death();
};

}  // namespace wf
