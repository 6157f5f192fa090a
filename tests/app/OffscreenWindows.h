#pragma once
// Windows for the tests on SDL's offscreen video driver, so they run without a display.

#include "engine/render/OffscreenContext.h"

#include <cstdlib>

namespace wf {

/// Windows opened from now on use SDL's offscreen driver, until windowsOnTheDisplay().
///
/// SDL unloads the EGL driver when its last window closes, and what the driver allocated then
/// reads as leaked; a context held for the whole run keeps the driver loaded and the leak check to
/// our own code. It is never destroyed: tearing it down at exit stops the driver's threads and
/// unloads it while the leak check runs, which crashes the checker.
inline void windowsOffscreen() {
    static const OffscreenContext* keepDriverLoaded = new OffscreenContext;
    (void)keepDriverLoaded;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

inline void windowsOnTheDisplay() {
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace wf
