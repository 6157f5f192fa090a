#pragma once
// The keyboard siege weapons `Shooter`, `Shooter5` and `Shooter6`: turned by the
// "Horizontal" and "Vertical" axes, fired when "Fire1" is let go. One class
// registered under the three names; they differ only in their angle limits.

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"
#include "engine/core/Transform.h"
#include "siege/AngleLimits.h"

namespace wf {

class Shooter final : public Component {
public:
    Asset<Template> bullet;          ///< projectile template with a Rigidbody; the clone is pushed
    float power = 2000;              ///< force of each shot, newtons (ordinary force mode)
    float rotationSpeed = 2;         ///< degrees per second per unit of axis input
    Asset<AudioClip> RotateAudio;    ///< played on the weapon's own audio source while it turns
    Asset<AudioClip> CatapultShoot;  ///< the shot, played on ForShootSound
    Ref<AudioSource> ForShootSound;  ///< audio source of the shot
    Ref<Animation> Balista;          ///< the throwing arm; its default clip plays on every shot
    Ref<Transform> AttackPoint;      ///< where projectiles appear
    bool Vertical = false;           ///< the weapon may pitch as well as yaw

    /// Fires on a "Fire1" release, turns, applies the angle limits and sounds the turning.
    void update() override;

    /// The angle limits of the registered member this component was made as.
    const AngleLimits& limits() const;

private:
    void fire();
};

}  // namespace wf
