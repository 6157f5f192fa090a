#pragma once
// The aiming camera: while the right mouse button is held it turns toward the
// point under the cursor, within the weapons' angle limits and a small roll.
// Its object carries a Camera and an AudioSource.

#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/render/Camera.h"

namespace wf {

class CameraControl final : public Component {
public:
    float RotateSpeed = 0;         ///< degrees per second
    Asset<AudioClip> RotateAudio;  ///< played while turning

    Vec3 targetPoint{0, 0, 0};  ///< runtime: the point turned toward

    /// Turns toward the cursor while the right button is held; applies the angle limits always.
    void update() override;

    /// Physics layer whose colliders the cursor ray ignores the hit of: layer 8 (mask 256).
    static constexpr std::uint32_t kAimLayerMask = 1u << 8;
    /// How far along the cursor ray the target point lies when layer 8 is not hit.
    static constexpr float kFarDistance = 100000;

private:
    Camera::Ray camRay;  // the last cursor ray
};

}  // namespace wf
