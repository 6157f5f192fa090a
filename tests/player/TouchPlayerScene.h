#pragma once
// The touch-build player for the controller and footstep tests: controller,
// motor, forward drive, animator, footstep audio source and the touch
// movement controller, two on-screen buttons and the touch joystick, over
// ground boxes whose materials and footstep clips are registered in code.

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "player/CameraRelativeControlMy.h"
#include "tests/player/OnFootTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace wf::onfoot {

/// Ground materials by dynamic friction: "materials/water.json" 0.1, "grass.json" and
/// "meadow.json" 0.4 (the same ground), "stone.json" 0.8, "plain.json" 0.6 (the default material's);
/// clips "audio/grass0.wav" … "grass2.wav", "audio/stone0.wav", "audio/meadow0.wav", "audio/plain0.wav".
void putTouchAssets(World& world);

/// Distance from the player's origin to its soles when it stands (the probe's distToGround).
inline constexpr float kDistToGround = 1.1f;

struct TouchPlayerOptions {
    Vec3 start{0, 1.2f, 0};
    std::string controllerFields;      ///< extra fields of CameraRelativeControlMy, comma-separated JSON
    std::vector<std::string> grounds;  ///< ground objects; default: grass everywhere
    std::vector<std::string> more;     ///< more scene objects
};

/// A sound event of the trace: which clip, in which frame.
struct SoundEvent {
    std::string clip;
    long frame = 0;
    double time = 0;
};

class TouchPlayerScene {
public:
    explicit TouchPlayerScene(const TouchPlayerOptions& options = {});

    TestWorld w;
    std::vector<SoundEvent> sounds;

    CameraRelativeControlMy& control() { return w.component<CameraRelativeControlMy>("Player"); }
    CharacterMotor& motor() { return w.component<CharacterMotor>("Player"); }
    Animator& animator() { return w.component<Animator>("Player"); }
    Transform& body() { return w.object("Player").transform(); }
    /// Sends the drag joystick's messages, in pixels.
    void drag(float x, float y);
    /// Clips of the sound events, in order.
    std::vector<std::string> clips() const;
};

/// The default footstep list: grass with three clips, stone and plain with one each.
std::string defaultSurfaces();

}  // namespace wf::onfoot
