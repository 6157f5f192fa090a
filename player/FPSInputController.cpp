/*
 * The setter only stores a scaled value; update() rewrites the motor's inputMoveDirection from it
 * on each run, so the last value keeps driving until another arrives.
 */
#include "player/FPSInputController.h"

#include <algorithm>

namespace wf {

void FPSInputController::awake() {
    motor = getComponent<CharacterMotor>();
}

void FPSInputController::SetYJoystickVale(float value) {
    float y = value / 100;
    if (y < 0) y *= 0.5f;
    JoystickPosY = y;
}

void FPSInputController::update() {
    Vec3 directionVector{0, 0, JoystickPosY};
    // Skipping a near-zero vector avoids dividing by a zero length.
    if (!approxEqual(directionVector, vec3::zero)) {
        // Squared response: the length is the share of full speed, capped at 1.
        const float directionLength = glm::length(directionVector);
        directionVector = directionVector / directionLength;
        const float scaled = std::min(1.0f, directionLength);
        // An offset of 80 is stored as 0.8 and gives length 0.64; −80 is stored as −0.4 and gives
        // 0.16.
        directionVector *= scaled * scaled;
    }
    motor->inputMoveDirection = transform().rotation() * directionVector;
}

namespace {

const Registration<FPSInputController> kFPSInputController("FPSInputController", [](auto& t) {
    WF_STATE(t, motor);
    WF_FIELDS(t, grounded, InWater);
    WF_STATE(t, JoystickPosY);
    WF_OPS(t, SetYJoystickVale);
});

}  // namespace

}  // namespace wf
