#include "player/CameraRotation.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"

namespace wf {

void CameraRotation::update() {
    Input& input = inputOf(world());
    const DeviceOrientation held = input.deviceOrientation();
    // Portrait, flat or unknown leaves the last landscape orientation in place.
    if (held == DeviceOrientation::LandscapeRight)
        input.setScreenOrientation(ScreenOrientation::LandscapeRight);
    else if (held == DeviceOrientation::LandscapeLeft)
        input.setScreenOrientation(ScreenOrientation::LandscapeLeft);
}

namespace {
const Registration<CameraRotation> kCameraRotation("CameraRotation", [](auto&) {});
}  // namespace

}  // namespace wf
