/*
 * Moves a prop to and fro by flipping its velocity whenever the leg timer runs out.
 */
#include "props/UpDownObject.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace wf {

void UpDownObject::update() {
    const float dt = time().deltaTime;
    transform().translate(Vec3{moveX, moveY, moveZ} * dt, Space::Self);
    // The move comes first, so the turning frame still counts: at 0.25-second frames and duration
    // 1, a leg is five moves.
    if (wait < duration) {
        wait += dt;
    } else {
        moveX = -moveX;
        moveY = -moveY;
        moveZ = -moveZ;
        wait = 0;
    }
}

namespace {
const Registration<UpDownObject> kUpDownObject("UpDownObject", [](auto& t) {
    WF_FIELDS(t, moveX, moveY, moveZ);
    WF_STATE(t, wait);
    WF_FIELDS(t, duration);
});
}  // namespace

}  // namespace wf
