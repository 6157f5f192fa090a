/*
 * Sums frame times and requests a scene load once the sum exceeds the limit; the sum is registered
 * as state, not as a field.
 */
#include "flow/ChangeSceneAfterTime.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

void ChangeSceneAfterTime::update() {
    timeout += time().deltaTime;
    if (timeout > Timeout) world().loadScene(SceneNumber);
}

namespace {
const Registration<ChangeSceneAfterTime> kChangeSceneAfterTime("ChangeSceneAfterTime", [](auto& t) {
    WF_FIELDS(t, Timeout, SceneNumber);
    WF_STATE(t, timeout);
});
}  // namespace

}  // namespace wf
