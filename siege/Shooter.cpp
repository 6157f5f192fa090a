/*
 * On each frame a released "Fire1" launches a projectile first, from the pose the previous frame
 * left. Then the axes turn the weapon, the angle limits correct the new rotation, and the turning
 * sound follows the held buttons. One table ties the class to its three names: it supplies the
 * names for registration, and at run time the component's type name picks its limits from it.
 */
#include "siege/Shooter.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "siege/SiegeShot.h"

#include <string_view>

namespace wf {

namespace {

struct Member {
    const char* name;
    const AngleLimits& (*limits)();
};
// The members differ in their angle limits only.
constexpr Member kMembers[] = {
    {"Shooter", angle_limits::shooter},
    {"Shooter5", angle_limits::shooter5},
    {"Shooter6", angle_limits::shooter6},
};

}  // namespace

const AngleLimits& Shooter::limits() const {
    for (const Member& m : kMembers)
        if (typeName() == m.name) return m.limits();
    // Reached only when the type name is in no row; the limits of the first row then apply.
    return angle_limits::shooter();
}

void Shooter::update() {
    const Input& input = inputOf(world());
    const float dt = time().deltaTime;

    if (input.getButtonUp("Fire1")) fire();

    const float yaw = input.getAxis("Horizontal") * rotationSpeed * dt;
    // A full axis of 1 at rotationSpeed 2 turns 0.04 degrees in a frame of 0.02 seconds.
    const float pitch = Vertical ? -(input.getAxis("Vertical") * rotationSpeed * dt) : 0.0f;
    transform().rotate(Vec3{pitch, yaw, 0}, Space::Self);

    // Has to follow the rotation, or the frame would end with a turn nobody has limited.
    applyAngleLimits(transform(), limits());

    // Holding "Vertical" sounds the turn even when the weapon may not pitch.
    AudioSource& audio = deref(getComponent<AudioSource>().get(), "the weapon has no AudioSource");
    if (input.getButton("Horizontal") || input.getButton("Vertical")) {
        // Calling play() on every held frame would keep sending the clip back to its beginning.
        if (!audio.isPlaying()) {
            audio.clip = RotateAudio;
            audio.play();
        }
    } else {
        audio.stop();
    }
}

void Shooter::fire() {
    ForShootSound->clip = CatapultShoot;
    ForShootSound->play();
    fireProjectile(world(), bullet, AttackPoint->position(), transform().rotation(),
                   transform().forward() * power);
    Balista->play();
}

namespace {
template <class T>
void describe(T& t) {
    WF_FIELDS(t, bullet, power, rotationSpeed, RotateAudio, CatapultShoot, ForShootSound, Balista,
              AttackPoint, Vertical);
}
// The name must come from the table, because limits() compares typeName() with the same entry.
const Registration<Shooter> kShooter(kMembers[0].name, [](auto& t) { describe(t); });
const Registration<Shooter> kShooter5(kMembers[1].name, [](auto& t) { describe(t); });
const Registration<Shooter> kShooter6(kMembers[2].name, [](auto& t) { describe(t); });
}  // namespace

}  // namespace wf
