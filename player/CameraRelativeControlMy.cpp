#include "player/CameraRelativeControlMy.h"

#include <cmath>
#include <string>

namespace wf {

namespace {

// The material a collider uses: its own asset, or the default every collider without one shares.
// By reference: the ground is probed every frame, and copying the asset would copy its path.
const Asset<PhysicMaterial>& materialOf(const Collider& collider) {
    if (collider.material) return collider.material;
    static const Asset<PhysicMaterial> fallback(
        std::make_shared<const PhysicMaterial>(collider.physicMaterial()), "");
    return fallback;
}

}  // namespace

void CameraRelativeControlMy::start() {
    if (Ref<GameObject> spawn = world().find("PlayerSpawn"))
        transform().setPosition(spawn->transform().position());
    motor = getComponent<CharacterMotor>();
    if (Luchnik) {
        showArrows();
        // The notice starts hidden.
        NotArrowsText->crossFadeAlpha(0, 0);
    }
}

void CameraRelativeControlMy::showArrows() {
    ArrowsIndificator->text = std::to_string(Arrows);
}

void CameraRelativeControlMy::Attack() {
    const float now = static_cast<float>(time().time);
    if (now < nextFire) return;
    const float cooldownEnd = nextFire;

    const char* trigger = "Attack";
    if (Luchnik) {
        if (Arrows <= 0) {
            startRoutine(CrossfadeWithDelay(DurationArrowsText));
            return;
        }
        --Arrows;
        showArrows();
    } else if (world().random().value() <= 0.5f) {
        trigger = "Attack1";
    }
    animator->setTrigger(trigger);
    nextFire = now + attackSpeed;

    // A pause of more than half a second after the cooldown starts the combo over.
    if (now > cooldownEnd + 0.5f) c = 0;
    if (!attackAudioClip.empty()) {
        ++conCombo;
        startRoutine(AttackCombo());
    }
}

Routine CameraRelativeControlMy::AttackCombo() {
    // Routines of quick successive attacks share the step counters: one that finds the steps
    // already taken by another goes straight to its closing wait.
    isCasting = true;
    motor->canControl = false;
    startRoutine(MeleeDash());
    while (conCombo > 0) {
        world().instantiate(*attackAudioClip[static_cast<std::size_t>(c)], transform().position(),
                            transform().rotation());
        animator->setBool("Jump", true);
        co_await WaitForSeconds{0.1f};
        ++c;
        nextFire = static_cast<float>(time().time) + attackSpeed;
        invoke("ShootWithDelay", ShootDelay);
        --conCombo;
        if (c >= static_cast<int>(attackAudioClip.size())) {
            c = 0;
            co_await WaitForSeconds{0.1f};
        }
    }
    co_await WaitForSeconds{attackSpeed};
    isCasting = false;
    motor->canControl = true;
}

Routine CameraRelativeControlMy::MeleeDash() {
    meleefwd = true;
    co_await WaitForSeconds{0.2f};
    meleefwd = false;
}

void CameraRelativeControlMy::ShootWithDelay() {
    world().instantiate(*attackPrefab, attackPoint->transform().position(),
                        attackPoint->transform().rotation());
}

Routine CameraRelativeControlMy::CrossfadeWithDelay(float waitTime) {
    NotArrowsText->crossFadeAlpha(1, waitTime);
    co_await WaitForSeconds{waitTime};
    NotArrowsText->crossFadeAlpha(0, waitTime);
}

void CameraRelativeControlMy::SetYJoystickVale(float value) {
    JoystickPosY = value / 100;
}

void CameraRelativeControlMy::SetXJoystickVale(float value) {
    JoystickPosX = value / 100;
}

void CameraRelativeControlMy::OnEndGame() {
    Joystick->Disable();
    setEnabled(false);
}

void CameraRelativeControlMy::update() {
    const float dt = time().deltaTime;

    Forward = JoystickPosY > 0.05f;
    Back = JoystickPosY < -0.05f;

    LocoLerp = LocoLerp + (-JoystickPosY - LocoLerp) * clamp01(3 * dt);
    animator->setFloat("MovementSpeed", LocoLerp);

    // No smoothing: the turn rate jumps to its value as X leaves the dead zone.
    float yaw = 0;
    if (JoystickPosX > startRotation || JoystickPosX < -startRotation)
        yaw = JoystickPosX * rotationSpeed * dt;
    cameraPivot->transform().rotate(vec3::up, yaw, Space::World);

    const Ref<CharacterController> controller = player->getComponent<CharacterController>();

    if (!isCasting && !freez) {
        if (swim) {
            if (Forward || Back) {
                animator->setBool("Swim", true);
            } else {
                animator->setBool("Swim", false);
                animator->setBool("SwimmingIdle", true);
            }
            showButtons(false);
        } else {
            animator->setBool("Jump", !grounded);
            showButtons(true);
        }
    }

    if (meleefwd) controller->move(transform().forward() * static_cast<float>(attackSTR) * dt);

    // The first tick that finds ground again opens the after-landing window.
    if (!grounded && probeGround()) {
        freez2 = true;
        tiiimer = 0;
    }
    if (freez2) {
        tiiimer += dt;
        if (tiiimer > AfterJumpTimeout) {
            freez2 = false;
            _audioTimeout = 0;
        }
    }

    if (const std::optional<RaycastHit> hit = probeGround()) {
        CurrentMaterial = materialOf(*hit->collider);
        grounded = true;
        // Water is told by its friction, not by which material it is.
        if (CurrentMaterial->dynamicFriction == waterMaterial->dynamicFriction) {
            swim = true;
        } else {
            animator->setBool("Swim", false);
            animator->setBool("SwimmingIdle", false);
            swim = false;
        }
    } else {
        grounded = false;
        _audioTimeout = 0;
    }

    footstepCadence(dt);

    // The jump button only sets the input; holding it longer would keep lifting held jumps.
    if (motor->inputJump) {
        jumptimeout += dt;
        if (jumptimeout > 0.5f) {
            motor->inputJump = false;
            jumptimeout = 0;
        }
    }
}

std::optional<RaycastHit> CameraRelativeControlMy::probeGround() const {
    return physicsOf(world()).raycast(transform().position(), vec3::down, distToGround + 0.03f);
}

void CameraRelativeControlMy::showButtons(bool shown) {
    // Both the button and the graphic that shows it, so a hidden button also ignores touches.
    for (const Ref<Button>* button : {&button1, &button2}) {
        (*button)->setEnabled(shown);
        (*button)->targetGraphic->setEnabled(shown);
    }
}

void CameraRelativeControlMy::footstepCadence(float dt) {
    // Forward steps come faster the further the joystick is pushed.
    const float s = -LocoLerp;
    if (Forward && !isCasting && !freez) {
        if (grounded) {
            _audioTimeout += dt;
            if (_audioTimeout > AudioStartFootstepsForwardTimeout / s && !AudioStartBool) {
                AudioStartBool = true;
                PlaySound();
                _audioTimeout = 0;
            }
        }
        if (AudioStartBool && _audioTimeout > AudioFootstepsForwardTimeout / s) {
            _audioTimeout = 0;
            PlaySound();
        }
    }
    if (Back && !isCasting && !freez) {
        if (grounded) {
            _audioTimeout += dt;
            if (_audioTimeout > AudioStartFootstepsBackTimeout && !AudioStartBoolBack) {
                AudioStartBoolBack = true;
                PlaySound();
                _audioTimeout = 0;
            }
        }
        if (AudioStartBoolBack && _audioTimeout > AudioFootstepsBackTimeout) {
            _audioTimeout = 0;
            PlaySound();
        }
    }
}

void CameraRelativeControlMy::PlaySound() {
    if (std::abs(JoystickPosY) < 0.3f) return;
    // No steps in the after-landing window.
    if (freez2) return;
    playFootstep(Surfaces, *CurrentMaterial, *getComponent<AudioSource>());
}

namespace {

const Registration<CameraRelativeControlMy> kCameraRelativeControlMy("CameraRelativeControlMy", [](auto& t) {
    WF_FIELDS(t, Joystick);
    WF_STATE(t, JoystickPosY, JoystickPosX);
    WF_FIELDS(t, cameraPivot, rotationSpeed, startRotation, player, attackSTR, attackPrefab, attackPoint,
              Luchnik, Arrows, ArrowsIndificator, NotArrowsText, DurationArrowsText, attackAudioClip,
              attackSpeed, ShootDelay);
    WF_STATE(t, isCasting, meleefwd, conCombo, nextFire, c);
    WF_FIELDS(t, AfterJumpTimeout);
    WF_STATE(t, grounded);
    WF_FIELDS(t, distToGround, freez);
    WF_STATE(t, freez2, tiiimer);
    WF_FIELDS(t, AudioStartFootstepsForwardTimeout, AudioFootstepsForwardTimeout,
              AudioStartFootstepsBackTimeout, AudioFootstepsBackTimeout, Surfaces);
    WF_STATE(t, _audioTimeout, CurrentMaterial, AudioStartBool, AudioStartBoolBack, Forward, Back, swim);
    WF_FIELDS(t, waterMaterial, button1, button2);
    WF_STATE(t, motor, jumptimeout);
    WF_FIELDS(t, animator);
    WF_STATE(t, LocoLerp);
    WF_OPS(t, SetYJoystickVale, SetXJoystickVale, OnEndGame, Attack, AttackCombo, MeleeDash, ShootWithDelay,
           CrossfadeWithDelay);
});

}  // namespace

}  // namespace wf
