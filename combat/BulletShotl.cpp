/*
 * Moves a projectile by writing its transform each frame, while the start hook schedules a removal
 * that a wall can bring forward.
 */
#include "combat/BulletShotl.h"

#include "engine/physics/Collider.h"

namespace wf {

void BulletShotl::start() {
    Destroy();
}

void BulletShotl::update() {
    // With the defaults, a 0.1 s frame advances it 2 units along its own forward axis.
    transform().setPosition(transform().position() +
                            transform().rotation() * relativeDirection * Speed * time().deltaTime);
}

void BulletShotl::Destroy() {
    world().destroy(gameObject(), duration);
}

void BulletShotl::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Wall")) world().destroy(gameObject());
}

namespace {
const Registration<BulletShotl> kBulletShotl("BulletShotl", [](auto& t) {
    WF_FIELDS(t, Speed, relativeDirection, duration);
    WF_OPS(t, Destroy);
});
}  // namespace

}  // namespace wf
