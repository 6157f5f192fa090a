/*
 * Turns the camera toward the cursor at a limited rate while the right button is held, looping
 * through pick, aim and clamp each frame. The target point is kept between frames, so the turn can
 * go on when the cursor ray gives no new one.
 */
#include "siege/CameraControl.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "siege/AngleLimits.h"

namespace wf {

void CameraControl::update() {
    const Input& input = inputOf(world());
    AudioSource& audio = deref(getComponent<AudioSource>().get(), "the camera has no AudioSource");
    if (input.getMouseButton(1)) {
        // Starting only when silent keeps the clip from restarting every frame.
        if (!audio.isPlaying()) {
            audio.clip = RotateAudio;
            audio.play();
        }
        const Camera& camera = deref(getComponent<Camera>().get(), "the object has no Camera");
        camRay = camera.screenPointToRay(input.mousePosition());
        // Over something on layer 8 the camera keeps turning toward the point it had.
        if (!physicsOf(world()).raycast(camRay.origin, camRay.direction, kInfiniteDistance, kAimLayerMask))
            targetPoint = camRay.getPoint(kFarDistance);
        const Quat look = lookRotation(targetPoint - transform().position());
        // At RotateSpeed 30 and a 0.02 s frame the turn is at most 0.6 degrees.
        transform().setRotation(rotateTowards(transform().rotation(), look, RotateSpeed * time().deltaTime));
    } else {
        audio.stop();
    }
    // Comes after the turn, so the limits have the last word on this frame's rotation.
    applyAngleLimits(transform(), angle_limits::cameraControl());
}

namespace {
const Registration<CameraControl> kCameraControl("CameraControl", [](auto& t) {
    WF_FIELDS(t, RotateSpeed, RotateAudio);
    WF_STATE(t, targetPoint);
});
}  // namespace

}  // namespace wf
