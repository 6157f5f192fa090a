#pragma once
// The main camera's orbit around the player: the mouse turns and tilts it
// within limits, the wheel zooms, walls pull it in front of the player, and
// the player turns to the camera's yaw while attacking or moving. It also
// publishes an aiming rotation for the attack system, and applies the stored
// sound volume when the level starts.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace wf {

class ARPGcamera final : public Component {
public:
    Ref<Transform> target;      ///< what the camera orbits; empty: the object tagged "Player" at start
    float targetHeight = 1.2f;  ///< height of the look point above the target's origin, units
    float distance = 4;         ///< orbit distance from the look point, units; changed by zooming
    float maxDistance = 6;      ///< largest zoom distance, units
    float minDistance = 1;      ///< smallest zoom distance, units
    float xSpeed = 250;         ///< yaw sensitivity to "Mouse X"
    float ySpeed = 120;         ///< pitch sensitivity to "Mouse Y"
    float yMinLimit = -10;      ///< lowest pitch, degrees
    float yMaxLimit = 70;       ///< highest pitch, degrees (positive looks down)
    float zoomRate = 3;         ///< zoom speed
    float x = 0;                ///< current yaw, degrees
    float y = 0;                ///< current pitch, degrees
    Quat aim = kIdentity;       ///< view rotation tilted up by aimAngle, for the attack origin
    float aimAngle = 10;        ///< upward tilt of aim from the view pitch, degrees
    bool lockOn = false;        ///< while set, the player faces the camera's yaw without input

    /// Applies the stored sound volume, finds the target, and takes yaw and pitch from the camera's
    /// placement.
    void start() override;
    /// Turns, zooms and places the camera behind the target; stops while the time scale is 0.
    void lateUpdate() override;

    /// Adds 360 below −360, subtracts 360 above 360, then clamps to min…max.
    static float ClampAngle(float angle, float min, float max);
};

}  // namespace wf
