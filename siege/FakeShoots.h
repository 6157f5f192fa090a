#pragma once
// A scenery launcher: fires its projectile template forward at a fixed interval.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"

namespace wf {

class FakeShoots final : public Component {
public:
    Asset<Template> bullet;  ///< projectile template; pushed only when it has a Rigidbody
    float Force = 0;         ///< push of each shot, newtons (ordinary force mode)
    float AttackSpeed = 0;   ///< seconds between shots

    Ref<GameObject> go;  ///< runtime: the last projectile fired
    float timeout = 0;   ///< runtime: seconds since the last shot

    /// Fires once more than AttackSpeed seconds have gathered since the last shot.
    void update() override;
};

}  // namespace wf
