/*
 * Answers two kinds of contact: trigger entry for "Human" targets, which also raises the shared
 * kill counter, and solid collision for "Stone", which only makes a sound. The projectile does not
 * remove itself in either case.
 */
#include "siege/Bullet.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "siege/GameSettings.h"

namespace wf {

void Bullet::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Human")) return;
    // The upper bound is exclusive, so the result is 0 or 1.
    numberHuman = world().random().range(0, 2);
    world().instantiate(*(numberHuman == 0 ? humanAudioHit1 : humanAudioHit2), transform().position(),
                        kIdentity);
    // Counted per entry, so one projectile passing through two targets adds 2.
    ++GameSettings::unitDie(world());
}

void Bullet::onCollisionEnter(const Collision& collision) {
    if (!collision.gameObject().compareTag("Stone")) return;
    numberStone = world().random().range(0, 2);
    world().instantiate(*(numberStone == 0 ? stoneAudioHit1 : stoneAudioHit2), transform().position(),
                        kIdentity);
}

namespace {
const Registration<Bullet> kBullet("Bullet", [](auto& t) {
    WF_FIELDS(t, humanAudioHit1, humanAudioHit2, stoneAudioHit1, stoneAudioHit2);
    WF_STATE(t, numberHuman, numberStone);
});
}  // namespace

}  // namespace wf
