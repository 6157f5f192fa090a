#include "combat/AttackTriggerAndroid.h"

#include "player/CharacterMotor.h"

namespace wf {

void AttackTriggerAndroid::awake() {
    controller = getComponent<CharacterController>();
}

void AttackTriggerAndroid::update() {
    if (flinch) controller->move(knock * static_cast<float>(knockSTR) * time().deltaTime);
}

void AttackTriggerAndroid::Flinch(Vec3 direction) {
    animator->setTrigger("Hurt");
    knock = direction;
    startRoutine(KnockBack());
    getComponent<CharacterMotor>()->canControl = true;
}

Routine AttackTriggerAndroid::KnockBack() {
    // A second hit inside the window turns the push at once but does not lengthen it:
    // the first routine to end clears the flag.
    flinch = true;
    co_await WaitForSeconds{0.2f};
    flinch = false;
}

namespace {
const Registration<AttackTriggerAndroid> kAttackTriggerAndroid("AttackTriggerAndroid", [](auto& t) {
    WF_FIELDS(t, mainModel, hurt);
    WF_STATE(t, flinch, knock);
    WF_FIELDS(t, FPSInputCon);
    WF_STATE(t, controller);
    WF_FIELDS(t, knockSTR, animator);
    WF_OPS(t, Flinch, KnockBack);
});
}  // namespace

}  // namespace wf
