/*
 * Moves its object along a fixed local direction until its scheduled removal.
 */
#include "combat/MoveForward.h"

namespace wf {

void MoveForward::start() {
    world().destroy(gameObject(), duration);
}

void MoveForward::update() {
    // Scaling by the frame time keeps the speed independent of frame rate: Speed 20 over 0.05 s
    // moves 1 unit.
    transform().setPosition(transform().position() +
                            transform().rotation() * relativeDirection * Speed * time().deltaTime);
}

namespace {
const Registration<MoveForward> kMoveForward("MoveForward", [](auto& t) {
    WF_FIELDS(t, Speed, relativeDirection, duration);
});
}  // namespace

}  // namespace wf
