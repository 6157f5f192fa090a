#pragma once
// Restarts the level after the player's death: it sits on the player's death
// body, waits `delay` seconds of game time from its start, and reloads the
// level that is loaded now.

#include "engine/core/Core.h"

namespace wf {

class GameOver final : public Component {
public:
    float delay = 3;             ///< seconds from the start hook to the reload
    Ref<GameObject> player;      ///< for level data; not read
    bool menu = false;           ///< runtime: the reload has been asked for
    Vec3 lastPosition{0, 0, 0};  ///< for level data; not read
    Ref<Transform> mainCam;      ///< for level data; not read
    Ref<GameObject> oldPlayer;   ///< for level data; not read

    /// Starts the wait-and-reload routine.
    void start() override;
    /// Loads the level with the build index loaded now.
    void LoadData();

private:
    Routine reloadAfterDelay();
};

}  // namespace wf
