#include "player/CameraRelativeControlMy.h"

#include <cmath>

namespace wf {

namespace {

// The material a collider uses: its own asset, or the default every collider without one shares.
Asset<PhysicMaterial> materialOf(const Collider& collider) {
    if (collider.material) return collider.material;
    static const auto fallback = std::make_shared<const PhysicMaterial>(collider.physicMaterial());
    return Asset<PhysicMaterial>(fallback, "");
}

}  // namespace

void CameraRelativeControlMy::start() {
    if (Ref<GameObject> spawn = world().find("PlayerSpawn"))
        transform().setPosition(spawn->transform().position());
    motor = getComponent<CharacterMotor>();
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
    using C = CameraRelativeControlMy;
    t.field("Joystick", &C::Joystick);
    t.state("JoystickPosY", &C::JoystickPosY);
    t.state("JoystickPosX", &C::JoystickPosX);
    t.field("cameraPivot", &C::cameraPivot);
    t.field("rotationSpeed", &C::rotationSpeed);
    t.field("startRotation", &C::startRotation);
    t.field("player", &C::player);
    t.field("attackSTR", &C::attackSTR);
    t.field("attackPrefab", &C::attackPrefab);
    t.field("attackPoint", &C::attackPoint);
    t.field("Luchnik", &C::Luchnik);
    t.field("Arrows", &C::Arrows);
    t.field("ArrowsIndificator", &C::ArrowsIndificator);
    t.field("NotArrowsText", &C::NotArrowsText);
    t.field("DurationArrowsText", &C::DurationArrowsText);
    t.field("attackAudioClip", &C::attackAudioClip);
    t.field("attackSpeed", &C::attackSpeed);
    t.field("ShootDelay", &C::ShootDelay);
    t.state("isCasting", &C::isCasting);
    t.state("meleefwd", &C::meleefwd);
    t.state("conCombo", &C::conCombo);
    t.state("nextFire", &C::nextFire);
    t.state("c", &C::c);
    t.field("AfterJumpTimeout", &C::AfterJumpTimeout);
    t.state("grounded", &C::grounded);
    t.field("distToGround", &C::distToGround);
    t.field("freez", &C::freez);
    t.state("freez2", &C::freez2);
    t.state("tiiimer", &C::tiiimer);
    t.field("AudioStartFootstepsForwardTimeout", &C::AudioStartFootstepsForwardTimeout);
    t.field("AudioFootstepsForwardTimeout", &C::AudioFootstepsForwardTimeout);
    t.field("AudioStartFootstepsBackTimeout", &C::AudioStartFootstepsBackTimeout);
    t.field("AudioFootstepsBackTimeout", &C::AudioFootstepsBackTimeout);
    t.field("Surfaces", &C::Surfaces);
    t.state("_audioTimeout", &C::_audioTimeout);
    t.state("CurrentMaterial", &C::CurrentMaterial);
    t.state("AudioStartBool", &C::AudioStartBool);
    t.state("AudioStartBoolBack", &C::AudioStartBoolBack);
    t.state("Forward", &C::Forward);
    t.state("Back", &C::Back);
    t.state("swim", &C::swim);
    t.field("waterMaterial", &C::waterMaterial);
    t.field("button1", &C::button1);
    t.field("button2", &C::button2);
    t.state("motor", &C::motor);
    t.state("jumptimeout", &C::jumptimeout);
    t.field("animator", &C::animator);
    t.state("LocoLerp", &C::LocoLerp);
    t.op("SetYJoystickVale", &C::SetYJoystickVale);
    t.op("SetXJoystickVale", &C::SetXJoystickVale);
    t.op("OnEndGame", &C::OnEndGame);
});

}  // namespace

}  // namespace wf
