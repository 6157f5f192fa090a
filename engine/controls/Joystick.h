#pragma once
// The on-screen touch joystick: a screen-space GUI texture (on the same
// object) that is its knob. A touch over the knob that no other joystick
// holds takes it; while that finger stays down the knob follows it, at most
// half the knob's size from rest on each axis, and `position` is the knob's
// offset from rest over that half size, x and y in −1…1 (y up). When the
// finger lifts the knob goes back and `position` is 0.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

namespace wf {

class Joystick final : public Component {
public:
    Vec2 deadZone{0, 0};     ///< |position| below this on an axis reads 0
    bool normalize = false;  ///< outside the dead zone, rescale so the range still starts at 0

    Vec2 position{0, 0};  ///< runtime: −1…1 on each axis, 0 when not held

    void awake() override;
    void update() override;
    void onDisable() override;

    /// Lets go, zeroes `position` and switches the joystick's object off.
    void Disable();
    /// A finger holds the joystick.
    bool isFingerDown() const { return finger_ >= 0; }
    /// The finger that holds it, or −1.
    int fingerId() const { return finger_; }

private:
    void reset();

    int finger_ = -1;
    Rect restInset_;
    bool hasRest_ = false;
};

}  // namespace wf
