#pragma once
// What retained UI components implement to receive pointer (touch and mouse)
// events from the event system.

#include "engine/core/Math.h"

namespace wf {

/// One pointer event. Positions are screen pixels, origin top-left, y down.
struct PointerEvent {
    int pointerId = -1;        ///< touch finger id, or kMousePointer
    Vec2 position{0, 0};       ///< where the pointer is now
    Vec2 pressPosition{0, 0};  ///< where it went down
    Vec2 delta{0, 0};          ///< movement since the previous event of this pointer

    static constexpr int kMousePointer = -1;  ///< id of the left mouse button's pointer
};

/// Mixed into a Component. A press goes to the handlers of the first object,
/// from the topmost raycast-target graphic under the pointer up through its
/// parents, that has an active and enabled handler; later events of that
/// pointer go to the same object.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    /// The pressed pointer moved.
    virtual void onDrag(const PointerEvent&) {}
    /// The pressed pointer was let go (or cancelled), wherever it is.
    virtual void onPointerUp(const PointerEvent&) {}
    /// Let go over the same object that it pressed; after onPointerUp.
    virtual void onPointerClick(const PointerEvent&) {}
};

}  // namespace wf
