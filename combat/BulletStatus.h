#pragma once
// The damage a carrier deals and the side that fired it. When a collider of
// the other side enters the carrier's trigger volume, the carrier takes
// health off that object's Status, may make it flinch, and removes itself
// unless it penetrates. Colliders of its own side, or of neither side, are
// ignored and the carrier stays. Movement and lifetime are other components'.

#include "combat/AtkType.h"
#include "engine/core/Core.h"

#include <string>

namespace wf {

class BulletStatus final : public Component {
public:
    int damage = 10;       ///< lower bound of the damage draw, inclusive
    int damageMax = 20;    ///< upper bound of the damage draw, exclusive
    int playerAttack = 5;  ///< the attacker's attack value, recorded by Setting; not in the damage
    int totalDamage = 0;   ///< what a hit deals; drawn by Setting and again at start
    int variance = 15;     ///< kept within 1…100 at start; not in the damage
    std::string shooterTag = "Player";     ///< the side that fired: "Player" or "Enemy"
    bool flinch = false;                   ///< a hit makes the target flinch
    bool penetrate = false;                ///< survives its hits; otherwise the first hit removes it
    int popDamage = 0;                     ///< what the last hit dealt, at least 1 after a hit
    AtkType AttackType = AtkType::Physic;  ///< physical or magic

    /// Called by a spawner right after cloning: the side, the attacker's value for this attack
    /// type, and a first damage draw.
    void Setting(int str, int mag, const std::string& tag);

    /// The draw that counts, and the variance clamp.
    void start() override;
    /// Hit resolution for the collider entering the carrier's volume.
    void onTriggerEnter(Collider& other) override;

private:
    void drawDamage();
};

}  // namespace wf
