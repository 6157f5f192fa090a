#pragma once
// Turns its object with the mouse, yaw and pitch within angle limits, about
// the local rotation it had at start.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace wf {

/// Which mouse axes turn the object.
enum class RotationAxes { MouseXAndY = 0, MouseX = 1, MouseY = 2 };

class MouseLook final : public Component {
public:
    RotationAxes axes = RotationAxes::MouseXAndY;
    float sensitivityX =
        15;  ///< degrees per unit of "Mouse X" (per frame: the axis is this frame's movement)
    float sensitivityY = 15;            ///< degrees per unit of "Mouse Y"
    float minimumX = -360;              ///< yaw limit, degrees
    float maximumX = 360;               ///< yaw limit, degrees
    float minimumY = -60;               ///< pitch limit, degrees (positive looks up)
    float maximumY = 60;                ///< pitch limit, degrees
    float moveSensitivity = 1;          ///< kept for level data; nothing reads it
    float rotationX = 0;                ///< accumulated yaw, degrees
    float rotationY = 0;                ///< accumulated pitch, degrees
    Quat originalRotation = kIdentity;  ///< local rotation at start

    /// Freezes a rigid body's rotation on this object and remembers the local rotation.
    void start() override;
    /// Adds this frame's mouse movement and turns the object.
    void update() override;

    /// Adds 360 below −360, subtracts 360 above 360, then clamps to min…max.
    static float ClampAngle(float angle, float min, float max);
};

}  // namespace wf
