#pragma once
// The standard on-foot player, for tests of anything the player walks into,
// presses or is hit by.
//
// Two sizes:
//  - player(): a bare CharacterController + CharacterMotor (+ a MotorListener), for motor tests
//    and for levels that only need something to stand, walk and fall;
//  - TouchPlayerScene: the whole touch-build player as the levels have it (controller, motor,
//    forward drive, animator, footstep audio, touch movement control, jump and attack buttons,
//    joystick), over ground boxes whose materials and footstep clips are registered in code.
//
//   test::TouchPlayerScene s({.more = {test::box("Crate", {0, 1, 3}, {1, 1, 1})}});
//   s.drag(0, 100);          // push the joystick forward, in pixels
//   s.w.step(50);
//   EXPECT_GT(s.body().position().z, 1);

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "player/CameraRelativeControlMy.h"
#include "player/CharacterMotor.h"
#include "tests/support/SceneText.h"
#include "tests/support/TestWorld.h"

#include <string>
#include <vector>

namespace wf::test {

/// The player object: a default CharacterController (height 2, origin at the capsule's centre),
/// a CharacterMotor with `motorFields` (JSON object text), a TestMotorListener, and
/// `moreComponents` (JSON component entries, comma-separated). Named "Player", tagged "Player".
std::string player(Vec3 position, const std::string& motorFields = "{}",
                   const std::string& moreComponents = "");

/// Moves its object by `velocity` (units/s) and turns it by `spin` (degrees/s about up) each
/// physics tick. Registered as "TestPlatformMover".
class PlatformMover : public Component {
public:
    Vec3 velocity{0, 0, 0};
    float spin = 0;
    void fixedUpdate() override;
};

/// Counts the motor's messages. Registered as "TestMotorListener".
class MotorListener : public Component {
public:
    int jumps = 0, falls = 0, lands = 0, externals = 0;
    void OnJump() { ++jumps; }
    void OnFall() { ++falls; }
    void OnLand() { ++lands; }
    void OnExternalVelocity() { ++externals; }
};

/// Ground materials by dynamic friction: "materials/water.json" 0.1, "grass.json" and
/// "meadow.json" 0.4 (the same ground), "stone.json" 0.8, "plain.json" 0.6 (the default material's);
/// clips "audio/grass0.wav" … "grass2.wav", "audio/stone0.wav", "audio/meadow0.wav", "audio/plain0.wav";
/// the player's animator controller "anim/player.json".
void putTouchAssets(World& world);

/// The default footstep list: grass with three clips, stone and plain with one each.
std::string defaultSurfaces();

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

/// A world holding the touch-build player "Player" (with buttons "JumpButton", "AttackButton"
/// and joystick "Stick"), loaded at construction; the trace's sound events are kept in `sounds`.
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

}  // namespace wf::test
