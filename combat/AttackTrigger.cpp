/*
 * Turns the player's buttons into combo steps and skill casts that clone damage carriers. The
 * frame hook starts routines, and the routines answer through shared flags: isCasting keeps
 * another attack from starting, atkDelay halts the frame hook altogether, and meleefwd and flinch
 * make it move the character controller. The creation hook must run first, since it supplies the
 * camera, attack point and hurt clip used later.
 */
#include "combat/AttackTrigger.h"

#include "combat/BulletStatus.h"
#include "engine/input/InputModule.h"
#include "engine/physics/CharacterController.h"
#include "player/ARPGcamera.h"
#include "player/CharacterMotor.h"
#include "player/PlayerAnimation.h"

namespace wf {

namespace {
// Layers the attack clips play on, above the movement clips of layer 0.
constexpr int kComboLayer = 15;
constexpr int kSkillLayer = 16;
// A pause longer than this after the cool-down starts the combo over.
constexpr double kComboGap = 0.5;
constexpr float kLungeSeconds = 0.2f;
constexpr float kKnockSeconds = 0.2f;
// The skill carrier leaves this long before the cast clip ends.
constexpr float kSkillLead = 0.3f;
}  // namespace

// The set remembers field names per lookup object, so a button held on a missing slot logs once,
// not every frame.
void SlotLookup::miss(const Component& owner, const char* field, int index, std::size_t size) {
    if (!reported_.insert(field).second) return;
    owner.world().log().warning(owner.typeName() + " on '" + owner.gameObject().name() + "': " + field +
                                " has no entry " + std::to_string(index) + " (it has " +
                                std::to_string(size) + "); the slot counts as empty");
}

void AttackTrigger::awake() {
    FPSInputCon = getComponent<FPSInputController>();
    gameObject().setTag("Player");
    if (!Maincam) {
        if (Ref<GameObject> camera = world().findWithTag("MainCamera")) Maincam = &camera->transform();
    }
    if (!mainModel) mainModel = &gameObject();

    Animation& animation = model();
    // Stops at the first empty entry, so clips listed after a gap keep the layer they had.
    for (const Asset<AnimationClip>& clip : attackCombo) {
        if (!clip) break;
        animation.state(clip->name)->setLayer(kComboLayer);
    }
    for (const Asset<AnimationClip>& clip : skillAnimation) {
        if (!clip) break;
        AnimationStateRef state = animation.state(clip->name);
        state->setLayer(kSkillLayer);
        state->setSpeed(skillAnimationSpeed);
    }

    if (!attackPoint) {
        if (!attackPointPrefab) {
            log("Please assign Attack Point");
            freeze = true;
            return;
        }
        GameObject& point = world().instantiate(*attackPointPrefab, transform().position(),
                                                transform().rotation(), &transform());
        attackPoint = &point.transform();
    }
    hurt = getComponent<PlayerAnimation>()->hurt;
}

void AttackTrigger::update() {
    // During the last step's recovery this also skips knock-back movement, the lunge and
    // re-aiming, not just input.
    if (freeze || atkDelay || world().time().timeScale == 0) return;
    const float dt = time().deltaTime;
    CharacterController& controller = *getComponent<CharacterController>();

    if (flinch) {
        controller.move(knock * static_cast<float>(knockSTR) * dt);
        return;
    }
    if (meleefwd) controller.move(transform().forward() * static_cast<float>(attackSTR) * dt);

    attackPoint->setRotation(Maincam->gameObject().getComponent<ARPGcamera>()->aim);

    const Input& input = inputOf(world());
    const double now = time().time;
    if (input.getButton("Fire1") && now > nextFire && !isCasting && FPSInputCon->grounded) {
        // c survives a short pause so that separate presses continue the combo. With attackSpeed
        // 0.15, a carrier released at 10.0 s puts nextFire at 10.15, so a press up to 10.65 plays
        // the next step and a later one starts from step 0.
        if (now > nextFire + kComboGap) c = 0;
        if (!attackCombo.empty()) {
            ++conCombo;
            startRoutine(AttackCombo());
        }
    }

    if (input.getButtonDown("Fire2") && now > nextFire && !isCasting) {
        const Asset<Template>* carrier = slots.at(*this, skillPrefab, skillEquip, "skillPrefab");
        if (carrier && *carrier) startRoutine(MagicSkill(skillEquip));
    }

    // Tested in order, so the last qualifying key of the frame wins.
    const char* const keys[] = {"1", "2", "3"};
    for (int slot = 0; slot < 3; ++slot) {
        if (!input.getKeyDown(keys[slot]) || isCasting) continue;
        const Asset<Template>* carrier = slots.at(*this, skillPrefab, slot, "skillPrefab");
        if (carrier && *carrier) skillEquip = slot;
    }
}

Routine AttackTrigger::AttackCombo() {
    // Tested before the flags are set, so this early return leaves isCasting and the motor
    // untouched.
    const Asset<AnimationClip>* step = slots.at(*this, attackCombo, c, "attackCombo");
    if (!step || !*step) {
        log("Please assign attack animation in Attack Combo");
        co_return;
    }
    isCasting = true;
    setMotorControl(false);
    startRoutine(MeleeDash());

    // Each pass re-reads its entry because c advances; an empty later entry plays no clip but
    // still releases a carrier.
    while (conCombo > 0) {
        step = slots.at(*this, attackCombo, c, "attackCombo");
        // A sound entry that is missing or empty means a silent step.
        const Asset<Template>* sound = slots.at(*this, attackAudioClip, c, "attackAudioClip");
        if (sound && *sound) world().instantiate(**sound, transform().position(), transform().rotation());

        float recovery = 0;
        if (step && *step) {
            AnimationStateRef copy = model().playQueued((*step)->name, QueueMode::PlayNow);
            copy->setSpeed(attackAnimationSpeed);
            // This is the clip's length at normal speed; attackAnimationSpeed does not shorten the
            // pause.
            recovery = (*step)->length;
        }
        co_await WaitForSeconds{atkDelay1};

        ++c;
        nextFire = static_cast<float>(time().time) + attackSpeed;
        release(attackPrefab);
        --conCombo;

        // With three clips, c runs 0, 1, 2 and wraps here at 3; a 0.8 s final clip then adds a 0.8
        // s pause before the usual attackSpeed wait.
        if (c >= static_cast<int>(attackCombo.size())) {
            c = 0;
            atkDelay = true;
            co_await WaitForSeconds{recovery};
            atkDelay = false;
        }
    }
    co_await WaitForSeconds{attackSpeed};
    isCasting = false;
    setMotorControl(true);
}

Routine AttackTrigger::MeleeDash() {
    meleefwd = true;
    // Runs beside the combo's wind-up rather than before it; at attackSTR 6 the lunge covers about
    // 1.2 units.
    co_await WaitForSeconds{kLungeSeconds};
    meleefwd = false;
}

Routine AttackTrigger::MagicSkill(int skillID) {
    const Asset<AnimationClip>* clip = slots.at(*this, skillAnimation, skillID, "skillAnimation");
    if (!clip || !*clip) {
        log("Please assign skill animation in Skill Animation");
        co_return;
    }
    // A copy held by the routine stays valid across the waits, whereas a pointer into
    // skillAnimation would dangle if the list were resized.
    const Asset<AnimationClip> cast = *clip;
    isCasting = true;
    setMotorControl(false);
    model().play(cast->name);
    nextFire = static_cast<float>(time().time) + skillDelay;
    // Held weakly: the camera may be gone when the wait ends.
    const Ref<ARPGcamera> camera = Maincam->gameObject().getComponent<ARPGcamera>();
    camera->lockOn = true;

    // A 1.2 s clip releases its carrier at 0.9 s, and with skillDelay 0.3 the cast ends at 1.2 s.
    co_await WaitForSeconds{cast->length - kSkillLead};

    camera->lockOn = false;
    if (const Asset<Template>* carrier = slots.at(*this, skillPrefab, skillID, "skillPrefab"))
        release(*carrier);
    co_await WaitForSeconds{skillDelay};
    isCasting = false;
    setMotorControl(true);
}

Routine AttackTrigger::KnockBack() {
    flinch = true;
    co_await WaitForSeconds{kKnockSeconds};
    flinch = false;
}

// Stores the direction before the routine raises flinch, so the next move already uses it. A
// running combo or cast is not cancelled and can still release its carrier.
void AttackTrigger::Flinch(Vec3 direction) {
    knock = direction;
    startRoutine(KnockBack());
    model().playQueued(hurt->name, QueueMode::PlayNow);
    setMotorControl(true);
}

Animation& AttackTrigger::model() const {
    return *mainModel->getComponent<Animation>();
}

void AttackTrigger::setMotorControl(bool on) {
    getComponent<CharacterMotor>()->canControl = on;
}

// The template must be set and carry a BulletStatus; the "Player" tag tells the carrier whose side
// fired it.
void AttackTrigger::release(const Asset<Template>& carrier) {
    GameObject& shot = world().instantiate(*carrier, attackPoint->position(), attackPoint->rotation());
    shot.getComponent<BulletStatus>()->Setting(str, matk, "Player");
}

namespace {
// Members follow the class's declaration order, and those it marks as runtime go through WF_STATE.
const Registration<AttackTrigger> kAttackTrigger("AttackTrigger", [](auto& t) {
    WF_FIELDS(t, mainModel, attackPoint, attackPrefab, skillPrefab);
    WF_STATE(t, atkDelay, freeze);
    WF_FIELDS(t, skillIcon, skillIconSize, attackSpeed);
    WF_STATE(t, nextFire);
    WF_FIELDS(t, atkDelay1, skillDelay, attackCombo, attackAudioClip, attackAnimationSpeed, skillAnimation,
              skillAnimationSpeed, manaCost);
    WF_STATE(t, hurt);
    WF_FIELDS(t, knockSTR, attackSTR);
    WF_STATE(t, meleefwd, isCasting, c, conCombo);
    WF_FIELDS(t, Maincam, MaincamPrefab, attackPointPrefab, str, matk, aimIcon, aimIconSize);
    WF_STATE(t, flinch);
    WF_FIELDS(t, skillEquip);
    WF_STATE(t, knock, FPSInputCon);
    WF_OPS(t, AttackCombo, MeleeDash, MagicSkill, KnockBack, Flinch);
});
}  // namespace

}  // namespace wf
