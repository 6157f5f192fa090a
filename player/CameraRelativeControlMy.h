#pragma once
// The touch movement controller on the player. It takes the drag joystick's
// two values ("SetYJoystickVale", "SetXJoystickVale", pixels), turns the
// camera pivot (and with it the player) when X leaves the dead zone, drives
// the animator's "MovementSpeed", "Jump", "Swim" and "SwimmingIdle", probes
// the ground below for grounding, water and footsteps, hides two on-screen
// buttons while swimming, lets go of the motor's jump input after 0.5 s, and
// sounds footsteps by ground. Moving forward and back is FPSInputController's
// job; this component moves the player itself only during a melee dash.
//
// Attacks: an on-screen button calls Attack. Each accepted attack fires an
// animator trigger and, with combo steps configured, runs a combo routine
// that takes steering from the motor, dashes forward for 0.2 s, clones the
// step's sound object and, after ShootDelay, the damage carrier at the attack
// point. In archer mode each attack spends an arrow; with none left the
// out-of-arrows notice fades in and out instead.

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/controls/Joystick.h"
#include "engine/core/Core.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "player/CharacterMotor.h"
#include "player/Surface.h"

#include <vector>

namespace wf {

class CameraRelativeControlMy : public Component {
public:
    /// The message that ends the level's control (no argument); it also hears the drag
    /// joystick's DragJoystick::kSetYJoystickVale and kSetXJoystickVale.
    static constexpr const char* kOnEndGame = "OnEndGame";

    Ref<wf::Joystick> Joystick;   ///< the on-screen touch joystick that "OnEndGame" switches off
    float JoystickPosY = 0;       ///< runtime: forward (+) / back (−), drag pixels / 100
    float JoystickPosX = 0;       ///< runtime: right (+) / left (−), drag pixels / 100
    Ref<GameObject> cameraPivot;  ///< turned by X; the player or one of its ancestors
    int rotationSpeed = 50;       ///< degrees per second at X = 1
    float startRotation = 0.4f;   ///< half-width of the steering dead zone
    Ref<GameObject> player;       ///< whose character controller the melee dash moves
    int attackSTR = 6;            ///< melee dash speed, units/s
    // Attack and archer fields, read by the attack part.
    Asset<Template> attackPrefab;                     ///< damage carrier cloned for each combo step
    Ref<GameObject> attackPoint;                      ///< where the carrier is cloned, and its rotation
    bool Luchnik = false;                             ///< archer mode: attacks spend arrows
    int Arrows = 5;                                   ///< arrows left
    Ref<Text> ArrowsIndificator;                      ///< shows Arrows
    Ref<Text> NotArrowsText;                          ///< the out-of-arrows notice
    float DurationArrowsText = 1;                     ///< seconds: fade and hold time of that notice
    std::vector<Asset<Template>> attackAudioClip{3};  ///< one sound template per combo step
    float attackSpeed = 0.15f;      ///< seconds of cooldown after each attack and combo step
    float ShootDelay = 0;           ///< seconds from a combo step to its carrier
    bool isCasting = false;         ///< runtime: an attack combo runs
    bool meleefwd = false;          ///< runtime: a melee dash runs
    int conCombo = 0;               ///< runtime: attacks requested, not yet performed
    float nextFire = 0;             ///< runtime: game time of the next accepted attack
    int c = 0;                      ///< runtime: index of the next combo step
    float AfterJumpTimeout = 0.2f;  ///< seconds: length of the after-landing window
    bool grounded = false;          ///< runtime: the ground probe hit in the last frame tick
    float distToGround = 0;         ///< from the object's origin down to its soles
    bool freez = false;             ///< while set, swim state, buttons and footsteps are not updated
    bool freez2 = false;            ///< runtime: the after-landing window is open
    float tiiimer = 0;              ///< runtime: seconds spent in that window
    float AudioStartFootstepsForwardTimeout =
        0.5f;                                     ///< seconds before the first forward step, at full joystick
    float AudioFootstepsForwardTimeout = 0.5f;    ///< seconds between forward steps, at full joystick
    float AudioStartFootstepsBackTimeout = 0.8f;  ///< seconds before the first backward step
    float AudioFootstepsBackTimeout = 0.8f;       ///< seconds between backward steps
    std::vector<Surface> Surfaces;                ///< the player's footstep list
    float _audioTimeout = 0;                      ///< runtime: seconds since the last step
    Asset<PhysicMaterial> CurrentMaterial;        ///< runtime: material the probe last hit
    bool AudioStartBool = false;                  ///< runtime: the level's first forward step has sounded
    bool AudioStartBoolBack = false;              ///< runtime: the level's first backward step has sounded
    bool Forward = false;                         ///< runtime: joystick Y > 0.05
    bool Back = false;                            ///< runtime: joystick Y < −0.05
    bool swim = false;                            ///< runtime: the ground last found is water
    Asset<PhysicMaterial> waterMaterial;          ///< ground with this dynamic friction is water
    Ref<Button> button1;                          ///< hidden while swimming
    Ref<Button> button2;                          ///< hidden while swimming
    Ref<CharacterMotor> motor;                    ///< runtime: the motor on this object, from the start hook
    float jumptimeout = 0;                        ///< runtime: seconds the motor's jump input has been held
    Ref<Animator> animator;                       ///< the player's animator
    float LocoLerp = 0;                           ///< runtime: smoothed −Y, the "MovementSpeed" value

    void start() override;
    void update() override;

    void SetYJoystickVale(float value);
    void SetXJoystickVale(float value);
    /// Switches off the touch joystick and this component for the rest of the level.
    void OnEndGame();
    /// The footstep gate: silent below 0.3 joystick travel and in the after-landing window.
    void PlaySound();

    /// The attack request, bound to an on-screen button; ignored before nextFire.
    void Attack();
    /// One accepted attack's combo: steering off, a dash, then the pending combo steps.
    Routine AttackCombo();
    /// Sets meleefwd for 0.2 s; the frame tick dashes while it is set.
    Routine MeleeDash();
    /// Clones attackPrefab at attackPoint's position and rotation (a delayed invocation).
    void ShootWithDelay();
    /// The out-of-arrows notice: fades in over waitTime seconds, holds, fades out.
    Routine CrossfadeWithDelay(float waitTime);

private:
    /// The ray from the object's origin straight down to just below its soles.
    std::optional<RaycastHit> probeGround() const;
    void showButtons(bool shown);
    void showArrows();
    void footstepCadence(float dt);
};

}  // namespace wf
