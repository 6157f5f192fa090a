/*
 * Gathers frame time and fires one shot whenever the interval is passed; the first shot also waits
 * a full interval.
 */
#include "siege/FakeShoots.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

namespace wf {

void FakeShoots::update() {
    timeout += time().deltaTime;
    if (!(timeout > AttackSpeed)) return;
    // Any excess is dropped: at AttackSpeed 1, a timeout of 1.02 restarts from 0, not 0.02.
    timeout = 0;
    GameObject& shot = world().instantiate(*bullet, transform().position(), transform().rotation());
    go = &shot;
    if (auto body = shot.getComponent<Rigidbody>()) body->addForce(transform().forward() * Force);
}

namespace {
const Registration<FakeShoots> kFakeShoots("FakeShoots", [](auto& t) {
    WF_FIELDS(t, bullet, Force, AttackSpeed);
    WF_STATE(t, go, timeout);
});
}  // namespace

}  // namespace wf
