/*
 * Alternates a prop between a living and a dead phase by timers: revival schedules the repeating
 * attack effect, and a hit replaces it with a delayed revival.
 */
#include "props/EnemyLoop.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "siege/Bullet.h"

namespace wf {

void EnemyLoop::start() {
    Ressuraction();
}

void EnemyLoop::Ressuraction() {
    anim->clip = Life;
    anim->play();
    dead = false;
    // With a 2-second Life clip the effect comes 2, 4 and 6 seconds after revival.
    invokeRepeating("InstSfxAttack", Life->length, Life->length);
}

void EnemyLoop::InstSfxAttack() {
    world().instantiate(*sfxAttack, transform().position(), transform().rotation());
}

void EnemyLoop::onTriggerEnter(Collider& other) {
    if (!other.gameObject().getComponent<Bullet>() || dead) return;
    // Comes before invoke, so that the attack repetition is cancelled and the revival is not.
    cancelInvoke();
    anim->clip = Dead;
    anim->play();
    invoke("Ressuraction", RepeatTime);
    dead = true;
    world().instantiate(*sfxDead, transform().position(), transform().rotation());
}

namespace {
const Registration<EnemyLoop> kEnemyLoop("EnemyLoop", [](auto& t) {
    WF_FIELDS(t, anim, RepeatTime, Life, Dead);
    WF_STATE(t, dead);
    WF_FIELDS(t, sfxDead, sfxAttack);
    WF_OPS(t, Ressuraction, InstSfxAttack);
});
}  // namespace

}  // namespace wf
