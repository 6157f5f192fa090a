/*
 * Hands its object's removal to the world at start, with duration as the delay.
 */
#include "combat/DestroyObject.h"

namespace wf {

void DestroyObject::start() {
    world().destroy(gameObject(), duration);
}

namespace {
const Registration<DestroyObject> kDestroyObject("DestroyObject", [](auto& t) { WF_FIELDS(t, duration); });
}  // namespace

}  // namespace wf
