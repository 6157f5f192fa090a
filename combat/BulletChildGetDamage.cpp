#include "combat/BulletChildGetDamage.h"

#include "combat/BulletStatus.h"

namespace wf {

void BulletChildGetDamage::start() {
    // Whichever start hook runs last decides: a BulletStatus listed after this one draws afresh.
    const BulletStatus& from = *master->getComponent<BulletStatus>();
    BulletStatus& to = *getComponent<BulletStatus>();
    to.totalDamage = from.totalDamage;
    to.shooterTag = from.shooterTag;
}

namespace {
const Registration<BulletChildGetDamage> kBulletChildGetDamage("BulletChildGetDamage",
                                                               [](auto& t) { WF_FIELDS(t, master); });
}  // namespace

}  // namespace wf
