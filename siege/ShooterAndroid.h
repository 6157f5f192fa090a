#pragma once
// The touch siege weapons. `ShooterAndroid` turns with the drag joystick's
// "CamRotX" and "CamRotY" messages; `ShooterAndroid6` reads the on-screen touch
// joystick itself and keeps tighter angle limits. Both fire for each touch that
// lands on their button texture. One class registered under the two names,
// their differences in one table.

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/controls/Joystick.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"
#include "engine/core/Transform.h"
#include "engine/ui/GUITexture.h"
#include "siege/AngleLimits.h"

namespace wf {

class ShooterAndroid final : public Component {
public:
    Ref<wf::Joystick> Joystick;      ///< the on-screen touch joystick (read by ShooterAndroid6 only)
    Vec2 rotationSpeed{0, 0};        ///< degrees per second per unit of input: x yaw, y pitch
    Ref<GUITexture> AttackButton;    ///< a touch landing on it fires
    Asset<Template> bullet;          ///< projectile template with a Rigidbody
    Ref<Transform> AttackPoint;      ///< where projectiles appear
    float power = 0;                 ///< force of each shot, newtons (ordinary force mode)
    bool Vertical = false;           ///< the weapon may pitch as well as yaw
    Asset<AudioClip> RotateAudio;    ///< repeated on the own audio source while turning
    Asset<AudioClip> CatapultShoot;  ///< the shot, played on ForShootSound when set
    Ref<AudioSource> ForShootSound;  ///< audio source of the shot
    Ref<Animation> Balista;          ///< the throwing arm; its default clip plays on every shot

    float timeout = 0;       ///< runtime: seconds since the turning sound last started
    Vec2 camRotation{0, 0};  ///< runtime (ShooterAndroid): last drag input, then this frame's turn

    /// Turns, sounds the turn, fires for touches on the button, applies the angle limits.
    void update() override;
    /// "CamRotX": horizontal drag / 100.
    void CamRotX(float x);
    /// "CamRotY": vertical drag / 100.
    void CamRotY(float y);
    /// Fires one shot, as a touch on the button does.
    void Attack();

    /// The angle limits of the registered member this component was made as.
    const AngleLimits& limits() const;

private:
    void turnSound(bool turning);
};

}  // namespace wf
