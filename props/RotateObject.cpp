/*
 * Turns its object in steps scaled by frame time, so speed is independent of frame rate; at the
 * default 5 degrees per second a full turn takes 72 seconds.
 */
#include "props/RotateObject.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace wf {

void RotateObject::update() {
    const float dt = time().deltaTime;
    transform().rotate(Vec3{rotateX * dt, rotateY * dt, rotateZ * dt}, Space::Self);
}

namespace {
const Registration<RotateObject> kRotateObject("RotateObject",
                                               [](auto& t) { WF_FIELDS(t, rotateX, rotateY, rotateZ); });
}  // namespace

}  // namespace wf
