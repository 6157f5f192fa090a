/*
 * Shifts the object along its own z axis in proportion to frame time: at 3 units per second, 0.02
 * seconds move it 0.06.
 */
#include "siege/move.h"

#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

namespace wf {

void move::update() {
    transform().translate(Vec3{0, 0, MoveSpeed * time().deltaTime}, Space::Self);
}

namespace {
const Registration<move> kMove("move", [](auto& t) { WF_FIELDS(t, MoveSpeed); });
}  // namespace

}  // namespace wf
