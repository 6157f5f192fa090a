/*
 * Creates the projectile and then pushes its body, for the keyboard and touch weapons alike;
 * Shooter2 launches its own because it sets a mass in between.
 */
#include "siege/SiegeShot.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

namespace wf {

GameObject& fireProjectile(World& world, const Asset<Template>& bullet, const Vec3& position,
                           const Quat& rotation, const Vec3& force) {
    GameObject& shot = world.instantiate(*bullet, position, rotation);
    deref(shot.getComponent<Rigidbody>().get(), "the projectile has no Rigidbody").addForce(force);
    return shot;
}

}  // namespace wf
