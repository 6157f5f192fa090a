#pragma once
// A floor under the whole level. Whatever falls below it does not fall forever: the player goes
// back to the spawn point, and where it has a health component it dies there through it (the
// level's own death path: death body, game over, restart); an enemy or any other moving body
// that falls out is removed.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <vector>

namespace wf {

class KillPlane final : public Component {
public:
    float height = -25;      ///< world y below which things count as fallen out
    Ref<Transform> respawn;  ///< where the player is put back; unset: "PlayerSpawn", else where it started

    /// Records where the player started, for levels with no spawn point.
    void start() override;
    /// Checks the player, the enemies and the moving bodies against the plane.
    void fixedUpdate() override;

    /// Operation of a health component that the plane calls with a fatal amount.
    static constexpr const char* kDamage = "OnDamage";

private:
    void visit(GameObject& object, const Mat4* parentToWorld);
    void fell(GameObject& object, bool isPlayer);

    Vec3 start_{0, 0, 0};
    bool haveStart_ = false;
    std::vector<Ref<GameObject>> fallen_;  // this tick's, kept so a tick allocates nothing
};

}  // namespace wf
