/*
 * Runs a coroutine from start that waits and then loads the current scene again.
 */
#include "combat/GameOver.h"

namespace wf {

void GameOver::start() {
    startRoutine(reloadAfterDelay());
}

Routine GameOver::reloadAfterDelay() {
    // Scaled time: a paused game never reloads.
    co_await WaitForSeconds{delay};
    LoadData();
    menu = true;
}

void GameOver::LoadData() {
    // The index is read at the moment of the call, so no level number has to be stored here.
    world().loadScene(world().sceneIndex());
}

namespace {
const Registration<GameOver> kGameOver("GameOver", [](auto& t) {
    WF_FIELDS(t, delay, player);
    WF_STATE(t, menu);
    WF_FIELDS(t, lastPosition, mainCam, oldPlayer);
    WF_OPS(t, LoadData);
});
}  // namespace

}  // namespace wf
