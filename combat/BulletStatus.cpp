/*
 * Resolves the hit of a damage carrier. Setting records who fired it and draws a damage total,
 * start draws again, and onTriggerEnter spends the stored total on an opposing collider through
 * Status. The total is drawn per carrier and not per hit, so a physical carrier that penetrates
 * offers the same amount to each target it enters.
 */
#include "combat/BulletStatus.h"

#include "combat/AIset.h"
#include "combat/AttackTriggerAndroid.h"
#include "combat/Status.h"
#include "engine/physics/Collider.h"

namespace wf {

void BulletStatus::Setting(int str, int mag, const std::string& tag) {
    shooterTag = tag;
    playerAttack = AttackType == AtkType::Magic ? mag : str;
    drawDamage();
}

void BulletStatus::start() {
    drawDamage();
    if (variance >= 100) variance = 100;
    if (variance <= 1) variance = 1;
}

void BulletStatus::drawDamage() {
    // Random::range is half-open and gives `damage` when the bounds meet or cross.
    totalDamage = world().random().range(damage, damageMax);
}

void BulletStatus::onTriggerEnter(Collider& other) {
    GameObject& target = other.gameObject();
    // The two tags must name opposite sides; a shooterTag other than these two strings makes the
    // carrier ignore every collider.
    const bool onEnemy = shooterTag == "Player" && target.compareTag("Enemy");
    const bool onPlayer = !onEnemy && shooterTag == "Enemy" && target.compareTag("Player");
    if (!onEnemy && !onPlayer) return;

    // A magic carrier has no health to take: Status offers no magic damage.
    if (AttackType == AtkType::Physic) popDamage = target.getComponent<Status>()->OnDamage(totalDamage);
    // OnDamage returns 0 for a target that is already dead, and this raises it to 1.
    if (popDamage < 1) popDamage = 1;

    if (flinch) {
        // Points from the carrier to the target, and is taken before the carrier can be destroyed
        // below.
        const Vec3 direction = normalizedOrZero(target.transform().position() - transform().position());
        if (onEnemy) {
            target.getComponent<AIset>()->Flinch(direction);
        } else if (Ref<AttackTriggerAndroid> hurt = target.getComponent<AttackTriggerAndroid>()) {
            hurt->Flinch(direction);
        }
    }

    if (!penetrate) world().destroy(gameObject());
}

namespace {
const Registration<BulletStatus> kBulletStatus("BulletStatus", [](auto& t) {
    WF_FIELDS(t, damage, damageMax, playerAttack, totalDamage, variance, shooterTag, flinch, penetrate,
              popDamage, AttackType);
});
}  // namespace

}  // namespace wf
