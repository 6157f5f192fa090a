#pragma once
// One finger on the screen as the game sees it in the current frame.

#include "engine/core/Math.h"

#include <string_view>

namespace wf {

enum class TouchPhase {
    Began,       ///< the finger touched down since the previous frame
    Moved,       ///< the finger moved since the previous frame
    Stationary,  ///< the finger stayed where it was since the previous frame
    Ended,       ///< the finger lifted; the touch leaves the list next frame
    Cancelled,   ///< the system took the touch away; it leaves the list next frame
};

/// "began", "moved", "stationary", "ended" or "cancelled".
std::string_view touchPhaseName(TouchPhase phase);

struct Touch {
    int fingerId = -1;    ///< small id, unique among live touches; the lowest free id is taken at touch-down
    Vec2 position{0, 0};  ///< screen pixels, origin bottom-left, y up
    Vec2 deltaPosition{0, 0};  ///< change of `position` since the previous frame, pixels, y up
    TouchPhase phase = TouchPhase::Cancelled;

    /// `position` in GUI pixels (origin top-left, y down) for a screen `screenHeight` pixels tall.
    Vec2 positionTopLeft(float screenHeight) const { return {position.x, screenHeight - position.y}; }
};

}  // namespace wf
