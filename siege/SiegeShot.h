#pragma once
// What every siege weapon does to fire: clone the projectile template and push
// its rigid body once along the weapon's forward axis.

#include "engine/core/Assets.h"
#include "engine/core/LevelLoader.h"
#include "engine/core/Math.h"

namespace wf {

class GameObject;
class World;

/// Clones `bullet` at `position` with `rotation` and pushes its Rigidbody once with `force`
/// (ordinary force mode). The clone without a Rigidbody raises the null-reference failure.
GameObject& fireProjectile(World& world, const Asset<Template>& bullet, const Vec3& position,
                           const Quat& rotation, const Vec3& force);

}  // namespace wf
