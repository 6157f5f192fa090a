/*
 * Toggles a target object by its distance to the main camera. start finds the camera and rules out
 * unusable targets; update then measures every frame.
 */
#include "props/CustomLoD.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace wf {

void CustomLoD::start() {
    mCamera = world().findWithTag("MainCamera");
    if (Transform* t = target.get()) {
        // Starts at this object itself, so a target equal to it is caught as well as a parent at
        // any height.
        for (const Transform* up = &transform(); up; up = up->parent())
            if (up == t) {
                refused_ = true;
                world().log().error(
                    "CustomLoD on '" + gameObject().name() + "': target '" + t->gameObject().name() +
                    "' is this object or one of its parents; switching it off would stop this "
                    "component, so it is never switched");
                break;
            }
    }
}

void CustomLoD::update() {
    if (!target || refused_) return;
    const float distance = glm::distance(target->position(), mCamera->transform().position());
    // With Distance 20, a target at 19.9 is on and one at 20 is off.
    target->gameObject().setActive(distance < Distance);
}

namespace {
const Registration<CustomLoD> kCustomLoD("CustomLoD", [](auto& t) {
    WF_STATE(t, mCamera);
    WF_FIELDS(t, Distance, target);
});
}  // namespace

}  // namespace wf
