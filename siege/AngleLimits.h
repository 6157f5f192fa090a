#pragma once
// The angle limits of the siege weapons and the aiming camera. Each rule tests
// one world Euler angle (degrees, 0 <= a < 360, so values above 180 are turns
// the other way) against an open interval and, when it lies inside, sets that
// angle alone. Rules run pitch (x) first, then yaw (y), then roll (z), each
// reading the result of the one before.

#include "engine/core/Math.h"

#include <vector>

namespace wf {

class Transform;

/// lo < angle < hi gives `to`.
struct AngleRule {
    int axis;  ///< 0 pitch (x), 1 yaw (y), 2 roll (z)
    float lo, hi, to;
};

/// The rules of one weapon, in the order they run.
using AngleLimits = std::vector<AngleRule>;

namespace angle_limits {
/// `Shooter`, `ShooterAndroid`: pitch and yaw within −40° … +35°, roll at 0.
const AngleLimits& shooter();
/// `Shooter5`: pitch within −20° … +20°, yaw free, roll at 0.
const AngleLimits& shooter5();
/// `Shooter6`, `ShooterAndroid6`: pitch within −2° … 0°, yaw within −60° … +50°, roll at 0.
const AngleLimits& shooter6();
/// `CameraControl`: pitch and yaw as `Shooter`, roll within −10° … +5°.
const AngleLimits& cameraControl();
}  // namespace angle_limits

/// Applies the rules to the transform's world rotation.
void applyAngleLimits(Transform& transform, const AngleLimits& limits);

}  // namespace wf
