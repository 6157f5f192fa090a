/*
 * Builds up power while the left button is down, turns it into one push on a new projectile at the
 * release, and empties it again. The GUI pass only reads that same power, so the bar vanishes once
 * the shot has gone.
 */
#include "siege/Shooter2.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiModule.h"

namespace wf {

void Shooter2::update() {
    const Input& input = inputOf(world());
    // Tested before the addition, so the last step may overshoot: the defaults add 60 in a 0.02
    // second frame.
    if (input.getMouseButton(0) && power < maxPower) {
        // A charge time of 0 would add maxPower / 0 each frame.
        if (timeForMaxPower > 0)
            power += maxPower / timeForMaxPower * time().deltaTime;
        else
            power = maxPower;
    }
    if (input.getMouseButtonUp(0)) {
        GameObject& shot = world().instantiate(*bullet, transform().position(), transform().rotation());
        Rigidbody& body = deref(shot.getComponent<Rigidbody>().get(), "the projectile has no Rigidbody");
        body.mass = mass;
        body.addForce(transform().forward() * power);
        // Cleared only after addForce has used it, so the next charge begins at zero.
        power = 0;
        ForShootSound->clip = CatapultShoot;
        ForShootSound->play();
    }
}

void Shooter2::onGUI() {
    Gui& gui = guiOf(world());
    gui.setSkin(&guiSkin);
    if (power <= 1) return;
    const Vec2 m = gui.mousePosition();
    gui.box(Rect{m.x + 5, m.y - 5, 60, 10}, "");
    // The fill lies one unit inside the frame; 15000 of 30000 gives a width of 29 out of 58.
    gui.box(Rect{m.x + 6, m.y - 4, power / maxPower * 58, 8}, "", guiSkin.customStyle(0));
}

namespace {
const Registration<Shooter2> kShooter2("Shooter2", [](auto& t) {
    WF_FIELDS(t, bullet, mass, maxPower, timeForMaxPower, CatapultShoot, ForShootSound, guiSkin);
    WF_STATE(t, power);
});
}  // namespace

}  // namespace wf
