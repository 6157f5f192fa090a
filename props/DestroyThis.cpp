/*
 * Schedules the removal of its own object once, at start, with LifeTime as the delay.
 */
#include "props/DestroyThis.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

void DestroyThis::start() {
    world().destroy(gameObject(), LifeTime);
}

namespace {
const Registration<DestroyThis> kDestroyThis("DestroyThis", [](auto& t) { WF_FIELDS(t, LifeTime); });
}  // namespace

}  // namespace wf
