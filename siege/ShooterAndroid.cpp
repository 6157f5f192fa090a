/*
 * Each frame takes a turn from one of two inputs, chosen by the component's registered name,
 * rotates the weapon, updates the turning sound, fires for new touches on the button and finally
 * applies the angle limits. The drag variant gets its input between frames through CamRotX and
 * CamRotY, which leave it in camRotation for the next update. The joystick variant reads its stick
 * directly and never looks at camRotation.
 */
#include "siege/ShooterAndroid.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "siege/SiegeShot.h"

namespace wf {

namespace {

struct AndroidMember {
    const char* name;
    const AngleLimits& (*limits)();
    bool readsJoystick;  ///< turns from the touch joystick, not from the drag joystick's messages
};
constexpr AndroidMember kAndroidMembers[] = {
    {"ShooterAndroid", angle_limits::shooter, false},
    {"ShooterAndroid6", angle_limits::shooter6, true},
};

// A name found in no row gets the first one, which means the drag input and the limits of
// ShooterAndroid.
const AndroidMember& memberOf(const Component& c) {
    for (const AndroidMember& m : kAndroidMembers)
        if (c.typeName() == m.name) return m;
    return kAndroidMembers[0];
}

}  // namespace

const AngleLimits& ShooterAndroid::limits() const {
    return memberOf(*this).limits();
}

void ShooterAndroid::update() {
    const float dt = time().deltaTime;
    Vec2 turn;
    bool turning;
    if (memberOf(*this).readsJoystick) {
        const Vec2 stick = Joystick->position;
        turn = {stick.x * rotationSpeed.x * dt, stick.y * rotationSpeed.y * dt};
        turning = stick.x != 0 || stick.y != 0;
    } else {
        // The scaled turn stays in camRotation until the next message overwrites it.
        camRotation = {camRotation.x * rotationSpeed.x * dt, camRotation.y * rotationSpeed.y * dt};
        // Without a new message the stored value is scaled again on every frame: an input of 10 at
        // speed 5 and 0.02 seconds turns 1 degree, then 0.1, then 0.01.
        turn = camRotation;
        turning = turn.x != 0 || turn.y != 0;
    }

    transform().rotate(Vec3{Vertical ? -turn.y : 0.0f, turn.x, 0}, Space::World);

    // Judged by the input rather than the rotation, so a vertical drag sounds even when Vertical
    // is off.
    turnSound(turning);

    // Several fingers landing on the button in one frame fire several shots.
    for (const Touch& touch : inputOf(world()).touches())
        if (touch.phase == TouchPhase::Began && AttackButton->hitTest(touch.position)) Attack();

    // Comes after the touches, so a shot fired in this frame takes the rotation as it was before
    // limiting.
    applyAngleLimits(transform(), limits());
}

void ShooterAndroid::turnSound(bool turning) {
    AudioSource& audio = deref(getComponent<AudioSource>().get(), "the weapon has no AudioSource");
    if (turning) {
        timeout += time().deltaTime;
        // With a clip of 1.5 seconds the sound is repeated once more than 1.5 seconds of turning
        // have added up. Idling leaves timeout at exactly the length, so the first turning frame
        // passes it.
        if (timeout > RotateAudio->length()) {
            audio.playOneShot(RotateAudio);
            timeout = 0;
        }
    } else {
        // Primed so that the next turn sounds in its first frame.
        timeout = RotateAudio->length();
        audio.stop();
    }
}

void ShooterAndroid::CamRotX(float x) {
    camRotation.x = x;
}

void ShooterAndroid::CamRotY(float y) {
    camRotation.y = y;
}

void ShooterAndroid::Attack() {
    Balista->play();
    fireProjectile(world(), bullet, AttackPoint->position(), transform().rotation(),
                   transform().forward() * power);
    // Without a clip the shot is silent and ForShootSound is not touched.
    if (CatapultShoot) {
        ForShootSound->clip = CatapultShoot;
        ForShootSound->play();
    }
}

namespace {
template <class T>
void describeShared(T& t) {
    WF_FIELDS(t, Joystick, rotationSpeed, AttackButton, bullet, AttackPoint, power, Vertical, RotateAudio,
              CatapultShoot, ForShootSound, Balista);
    WF_STATE(t, timeout);
}
// Only this name registers camRotation and the operations, since the other takes its turn from the
// stick.
const Registration<ShooterAndroid> kShooterAndroid(kAndroidMembers[0].name, [](auto& t) {
    describeShared(t);
    WF_STATE(t, camRotation);
    WF_OPS(t, CamRotX, CamRotY, Attack);
});
const Registration<ShooterAndroid> kShooterAndroid6(kAndroidMembers[1].name,
                                                    [](auto& t) { describeShared(t); });
}  // namespace

}  // namespace wf
