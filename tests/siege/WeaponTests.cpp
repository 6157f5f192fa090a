// The siege weapons: angle limits, turning from keys, drag-joystick messages and the touch
// joystick, the shot and its sounds, the charge launcher and the aiming camera.
#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UiModule.h"
#include "siege/CameraControl.h"
#include "siege/Shooter.h"
#include "siege/Shooter2.h"
#include "siege/ShooterAndroid.h"
#include "tests/siege/SiegeWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace siege_test;

// A joystick knob 100 px square with its lower-left corner at (100, 100), and a fire button at (900, 100).
const std::string kTouchControls = R"({"name": "Stick", "components": [
    {"type": "GUITexture", "fields": {"pixelInset": [100, 100, 100, 100]}}, {"type": "Joystick"}]},
  {"name": "Fire", "components": [{"type": "GUITexture", "fields": {"pixelInset": [900, 100, 100, 100]}}]})";
// Starts with a comma because weapon() receives it as a continuation of its own fields. The speeds
// are degrees a second, yaw first and then pitch.
const std::string kTouchFields =
    R"(, "Joystick": "Stick", "AttackButton": "Fire", "power": 500, "rotationSpeed": [60, 30], "Vertical": true)";
// Named "Weapon" like the others, so the angle-limit test can look up and turn every case in the
// same way.
const std::string kCamera = R"({"name": "Weapon", "components": [
    {"type": "Camera"}, {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "CameraControl", "fields": {"RotateSpeed": 30, "RotateAudio": "audio/turn.wav"}}]})";

float angleDiff(float a, float b) {
    // The difference is taken the short way round, so 359.9999 and 0 count as almost equal, where
    // a plain subtraction would give nearly 360.
    return std::abs(deltaAngle(a, b));
}

void expectEuler(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_LT(angleDiff(got.x, want.x), 1e-3f) << what << " pitch " << got.x;
    EXPECT_LT(angleDiff(got.y, want.y), 1e-3f) << what << " yaw " << got.y;
    EXPECT_LT(angleDiff(got.z, want.z), 1e-3f) << what << " roll " << got.z;
}

TEST(SiegeWeapons, EveryAngleLimitOfEveryWeaponHoldsInTheFrameItIsCrossed) {
    struct Case {
        const char* type;
        Vec3 from, to;
    };
    // Angles read back as 0 to 360, so a limit of −40 appears as 320. Values above 180 count as
    // negative: 300 is −60, below −40, and ends at 320, while 100 is above 35 and ends at 35.
    const Case cases[] = {
        // Shooter and ShooterAndroid: pitch and yaw within −40 … +35, roll at 0; exactly 180 is left alone.
        {"Shooter", {0, 300, 0}, {0, 320, 0}},
        {"Shooter", {0, 100, 0}, {0, 35, 0}},
        {"Shooter", {0, 180, 0}, {0, 180, 0}},
        {"Shooter", {0, 330, 0}, {0, 330, 0}},
        {"Shooter", {300, 0, 0}, {320, 0, 0}},
        {"Shooter", {40, 0, 0}, {35, 0, 0}},
        {"Shooter", {0, 0, 10}, {0, 0, 0}},
        {"Shooter", {0, 0, 200}, {0, 0, 0}},
        {"ShooterAndroid", {0, 300, 0}, {0, 320, 0}},
        {"ShooterAndroid", {50, 60, 0}, {35, 35, 0}},
        // Shooter5: pitch within ±20, yaw free.
        {"Shooter5", {330, 250, 0}, {340, 250, 0}},
        {"Shooter5", {25, 90, 0}, {20, 90, 0}},
        {"Shooter5", {0, 0, 5}, {0, 0, 0}},
        // Shooter6 and ShooterAndroid6: pitch within −2 … 0, yaw within −60 … +50.
        {"Shooter6", {10, 0, 0}, {0, 0, 0}},
        {"Shooter6", {300, 0, 0}, {358, 0, 0}},
        {"Shooter6", {0, 250, 0}, {0, 300, 0}},
        {"Shooter6", {0, 60, 0}, {0, 50, 0}},
        {"ShooterAndroid6", {300, 60, 0}, {358, 50, 0}},
        // CameraControl: as Shooter, roll within −10 … +5.
        {"CameraControl", {0, 300, 20}, {0, 320, 5}},
        {"CameraControl", {0, 0, 300}, {0, 0, 350}},
        {"CameraControl", {0, 0, 3}, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SiegeWorld s;
        // The camera brings its own object. The touch controls are loaded with all the other
        // types, but only the Android ones get the fields that refer to them.
        if (std::string(c.type) == "CameraControl")
            s.load({kCamera});
        else
            s.load(
                {weapon(c.type, std::string(c.type).find("Android") != std::string::npos ? kTouchFields : ""),
                 kTouchControls});
        // Set directly, past any input, and followed by a single step: the limit has to act in
        // that same frame, not ease in over several.
        s.object("Weapon").transform().setEulerAngles(c.from);
        s.step();
        expectEuler(s.object("Weapon").transform().eulerAngles(), c.to, c.type);
    }
}

TEST(SiegeWeapons, KeyboardWeaponsTurnFromTheAxesAndSoundWhileAKeyIsHeld) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical);
        SiegeWorld s;
        s.load({weapon("Shooter5", std::string(R"(, "rotationSpeed": 90, "Vertical": )") +
                                       (vertical ? "true" : "false"))});
        Transform& t = s.object("Weapon").transform();
        auto& audio = s.w().component<AudioSource>("Weapon");
        // Half deflection checks that the axis value scales the turn and is not just treated as
        // pressed or not.
        s.input().setAxisOverride("Vertical", 0.5f);
        s.step(10);  // 0.2 s: −0.5 × 90 × 0.2 = −9 degrees of pitch when allowed
        EXPECT_NEAR(deltaAngle(0, t.eulerAngles().x), vertical ? -9 : 0, 1e-3f);
        EXPECT_TRUE(audio.isPlaying()) << "holding Vertical sounds the turn even without pitching";
        EXPECT_EQ(audio.clip.path(), "audio/turn.wav");
        s.input().clearAxisOverride("Vertical");
        s.step();
        EXPECT_FALSE(audio.isPlaying());
    }
    // Shooter5 keeps turning through a full circle: 90 degrees a second for 4.2 s.
    SiegeWorld s;
    s.load({weapon("Shooter5", R"(, "rotationSpeed": 90)")});
    s.input().setAxisOverride("Horizontal", 1);
    s.step(210);
    // 210 steps are 4.2 s, and 4.2 × 90 = 378 degrees, which reads back as 378 − 360 = 18. A yaw
    // limit would have stopped it earlier.
    EXPECT_NEAR(s.object("Weapon").transform().eulerAngles().y, 18, 1e-2f);
}

TEST(SiegeWeapons, AKeyboardShotLeavesOnTheReleaseOfFire1AndNotBefore) {
    SiegeWorld s;
    // The yaw of 20 keeps the weapon's forward off the world axes, so a shot pushed along world z
    // would fail the direction check.
    s.load({weapon("Shooter", "", R"(, "position": [0, 0, 0], "rotation": [0, 20, 0])")});
    s.input().setButton("Fire1", true);
    s.step(5);
    EXPECT_EQ(s.count("Shot"), 0) << "held: no shot yet";
    s.input().setButton("Fire1", false);
    s.step();
    ASSERT_EQ(s.count("Shot"), 1);
    // These steps also give the push its physics tick; the velocity is read only afterwards.
    s.step(5);
    EXPECT_EQ(s.count("Shot"), 1) << "one shot per release";

    GameObject& shot = *s.all("Shot")[0];
    const Transform& weapon = s.object("Weapon").transform();
    const Vec3 v = shot.getComponent<Rigidbody>()->velocity();
    // 2000 N on 1 kg for one 0.02 s tick, along the weapon's forward axis.
    EXPECT_NEAR(glm::length(v), 40, 1e-2f);
    // The dot product of two unit vectors is 1 only when they point the same way, so this checks
    // direction apart from speed.
    EXPECT_NEAR(glm::dot(glm::normalize(v), weapon.forward()), 1, 1e-4f);
    EXPECT_LT(angleBetween(shot.transform().rotation(), weapon.rotation()), 0.01f);
    auto& sound = s.w().component<AudioSource>("ShotSound");
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_EQ(sound.clip.path(), "audio/shot.wav");
    EXPECT_TRUE(s.w().component<Animation>("Arm").isPlaying("Throw"));
}

TEST(SiegeWeapons, ShooterAndroidTurnsFromTheDragJoysticksMessagesAboutTheWorldAxes) {
    SiegeWorld s;
    s.load({weapon("ShooterAndroid", kTouchFields), kTouchControls});
    GameObject& w = s.object("Weapon");
    auto& sa = s.w().component<ShooterAndroid>("Weapon");
    // One frame without input comes first, so the messages reach a weapon that is already running.
    s.step();
    w.sendMessage("CamRotX", 0.5f);
    w.sendMessage("CamRotY", 1.0f);
    s.step();
    // Yaw 0.5 × 60 × 0.02 = 0.6; pitch −(1 × 30 × 0.02) = −0.6.
    EXPECT_NEAR(sa.camRotation.x, 0.6f, 1e-5f);
    // The stored amount is positive; the minus sign comes in when it is applied as pitch, which is
    // why the angle below reads 360 − 0.6 = 359.4.
    EXPECT_NEAR(sa.camRotation.y, 0.6f, 1e-5f);
    expectEuler(w.transform().eulerAngles(), {359.4f, 0.6f, 0}, "after one message");
    // No new message: the stored amount is scaled again, so the turn dies away.
    s.step();
    // The yaw factor for one frame is 60 × 0.02 = 1.2, so the stored 0.6 becomes 0.72.
    EXPECT_NEAR(sa.camRotation.x, 0.6f * 60 * 0.02f, 1e-5f);
}

TEST(SiegeWeapons, ShooterAndroid6TurnsFromTheTouchJoystick) {
    SiegeWorld s;
    s.load({weapon("ShooterAndroid6", kTouchFields), kTouchControls});
    // The finger lands on the centre of the knob, whose square runs from 100 to 200 on both axes.
    s.input().beginTouch(0, {150, 150});
    // The touch needs a frame of its own at the centre; the later move is then a drag measured
    // from there.
    s.step();
    s.input().moveTouch(0, {200, 150});  // half a knob right: position.x = 1
    s.step(10);
    EXPECT_FLOAT_EQ(s.w().component<Joystick>("Stick").position.x, 1);
    // 1 × 60 degrees a second; the first frame of the drag read the joystick before it moved.
    const float yaw = s.object("Weapon").transform().eulerAngles().y;
    // Nine full frames give 10.8 degrees and ten give 12, so the range allows for one frame lost
    // to update order. Both are well below the yaw limit of 50.
    EXPECT_GT(yaw, 60 * 0.02f * 9 - 1e-3f);
    EXPECT_LT(yaw, 60 * 0.02f * 10 + 1e-3f);
}

TEST(SiegeWeapons, TheTouchTurningSoundStartsAtOnceAndRepeatsOncePerClipLength) {
    SiegeWorld s;
    s.load({weapon("ShooterAndroid", kTouchFields), kTouchControls});
    auto& audio = s.w().component<AudioSource>("Weapon");
    s.step();  // still: the timer is primed to the clip's length
    int starts = 0;
    bool was = false;
    for (int i = 0; i < 15; ++i) {  // 0.3 s of turning: starts at 0, 0.12 and 0.24 s
        // Sent anew each frame to keep the turn constant: 60 × 0.02 = 1.2 degrees a frame, 18 in
        // all, so the yaw limit of 35 is not reached.
        s.object("Weapon").sendMessage("CamRotX", 1.0f);
        s.step();
        const int voices = audio.playingVoiceCount();
        if (i == 0) {
            EXPECT_EQ(voices, 1) << "the first frame of a turn sounds";
        }
        // A start is either sound after silence or a second voice beginning while the last one
        // still rings. This relies on an overlap lasting one frame at most, because two frames in
        // a row with two voices would be counted twice.
        starts += voices > 0 && (!was || voices > 1);
        was = voices > 0;
    }
    EXPECT_EQ(starts, 3);
    s.step();  // no message: the stored turn still decays to a non-zero amount
    // The zero message overwrites the stored amount, which leaving out the message does not do.
    s.object("Weapon").sendMessage("CamRotX", 0.0f);
    s.step();
    EXPECT_FALSE(audio.isPlaying()) << "no input stops the sound";
    // The timer is back at the clip's length, so the next turn sounds in its first frame again.
    EXPECT_FLOAT_EQ(s.w().component<ShooterAndroid>("Weapon").timeout, SiegeWorld::kTurnClipLength);
}

TEST(SiegeWeapons, EachFingerLandingOnTheFireButtonFiresAShot) {
    for (const char* type : {"ShooterAndroid", "ShooterAndroid6"}) {
        SCOPED_TRACE(type);
        SiegeWorld s;
        s.load({weapon(type, kTouchFields), kTouchControls});
        // The button covers 900 to 1000 by 100 to 200, so the first two touches are on it and the
        // third is not. All three land before the same step, so both shots have to come from one
        // frame.
        s.input().beginTouch(0, {950, 150});
        s.input().beginTouch(1, {920, 180});
        s.input().beginTouch(2, {600, 400});  // elsewhere
        s.step();
        EXPECT_EQ(s.count("Shot"), 2);
        // The fingers stay down, and the push gets its physics tick meanwhile.
        s.step(3);
        EXPECT_EQ(s.count("Shot"), 2) << "held fingers do not fire again";
        // 500 N on 1 kg for a tick, give or take the two shots pushing each other apart.
        const Vec3 v = s.all("Shot")[0]->getComponent<Rigidbody>()->velocity();
        // 500 × 0.02 = 10 units a second; the tolerance of 0.5 is for the two bodies that appear
        // at the same place.
        EXPECT_NEAR(v.z, 500 * 0.02f, 0.5f);
        EXPECT_TRUE(s.w().component<AudioSource>("ShotSound").isPlaying());
        EXPECT_TRUE(s.w().component<Animation>("Arm").isPlaying("Throw"));
    }
}

TEST(SiegeWeapons, AttackFiresOneShotAndAMissingShotSoundIsSkipped) {
    SiegeWorld s;
    s.load({weapon("ShooterAndroid", kTouchFields + R"(, "CatapultShoot": null)"), kTouchControls});
    s.step();
    auto& sa = s.w().component<ShooterAndroid>("Weapon");
    // Attack is called by name with no finger on the screen, so the one shot counted below can
    // only come from this call.
    EXPECT_TRUE(s.world().callOperation(sa, "Attack"));
    s.step();
    EXPECT_EQ(s.count("Shot"), 1);
    // The null clip must skip just the sound: the shot is still made, and no error is logged.
    EXPECT_FALSE(s.w().component<AudioSource>("ShotSound").isPlaying());
    EXPECT_FALSE(s.w().logged("error"));
}

// Draw commands of the launcher's GUI.
std::vector<DrawCommand> launcherBoxes(SiegeWorld& s) {
    std::vector<DrawCommand> out;
    // The source is matched by prefix, and other kinds of command from the same boxes are dropped.
    // Draw order is kept, so callers find the frame at index 0 and the fill at index 1.
    for (const DrawCommand& c : uiOf(s.world()).drawList().commands)
        if (c.source.rfind("GUI.Box:Weapon", 0) == 0 && c.kind == DrawCommand::Kind::Rect) out.push_back(c);
    return out;
}

TEST(SiegeWeapons, TheLaunchersChargeGrowsWhileHeldWithItsBarAndLeavesOnRelease) {
    const std::string launcher = R"({"name": "Weapon", "position": [0, 2, 0], "components": [
        {"type": "Shooter2", "fields": {"bullet": "templates/shot.json", "mass": 4, "CatapultShoot": "audio/shot.wav",
          "ForShootSound": "ShotSound", "guiSkin": {"box": {"normal": {"backgroundColor": [0, 0, 0, 1]}},
          "customStyles": [{"normal": {"backgroundColor": [0, 1, 0, 1]}}]}}}]},
      {"name": "ShotSound", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]})";
    SiegeWorld s;
    s.load({launcher});
    auto& l = s.w().component<Shooter2>("Weapon");
    s.input().setMousePosition({400, 300});  // GUI (400, 420) on the 720-pixel screen
    s.input().setMouseButton(0, true);
    s.step(250);  // 5 s
    // The charge grows by 30000 over 10 s, which is 60 a frame: 250 × 60 = 15000.
    EXPECT_NEAR(l.power, 15000, 1);
    auto boxes = launcherBoxes(s);
    ASSERT_EQ(boxes.size(), 2u);
    // The frame sits 5 right of and 5 above the cursor's GUI position: 400 + 5 and 420 − 5.
    EXPECT_EQ(boxes[0].rect, (Rect{405, 415, 60, 10}));
    EXPECT_EQ(boxes[1].rect.x, 406);
    EXPECT_EQ(boxes[1].rect.y, 416);
    // The fill is inset by 1 pixel on each side, leaving 60 − 2 = 58 at full charge and half of
    // that, 29, here.
    EXPECT_NEAR(boxes[1].rect.width, 29, 0.01f);
    EXPECT_EQ(boxes[1].rect.height, 8);
    s.step(350);  // 12 s: full, or one frame's growth beyond
    EXPECT_GE(l.power, 30000);
    // Growth stops only once the maximum is reached, so the last addition may overshoot by up to
    // 60; the extra 1 absorbs rounding.
    EXPECT_LT(l.power, 30000 + 3000 * 0.02f + 1);
    EXPECT_GE(launcherBoxes(s)[1].rect.width, 58);

    // Copied now because the release sets power to 0 in the step that fires the shot.
    const float charged = l.power;
    s.input().setMouseButton(0, false);
    s.step();
    ASSERT_EQ(s.count("Shot"), 1);
    EXPECT_EQ(l.power, 0);
    s.step();  // the push acts in the next physics tick
    auto body = s.all("Shot")[0]->getComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(body->mass, 4);
    // The launcher's mass of 4 is used in place of the template's, so a full charge gives about
    // 30000 / 4 × 0.02 = 150 units a second.
    EXPECT_NEAR(body->velocity().z, charged / 4 * 0.02f, 1e-3f);
    EXPECT_TRUE(launcherBoxes(s).empty()) << "no bar at a charge of 1 or less";
    EXPECT_TRUE(s.w().component<AudioSource>("ShotSound").isPlaying());

    // The next press charges from nothing again: one frame's growth.
    s.input().setMouseButton(0, true);
    s.step();
    EXPECT_NEAR(l.power, 60, 1e-2f);
}

TEST(SiegeWeapons, ALauncherWithNoChargeTimeIsFullAtOnce) {
    SiegeWorld s;
    s.load({R"({"name": "Weapon", "components": [{"type": "Shooter2", "fields": {"timeForMaxPower": 0}}]})"});
    s.input().setMouseButton(0, true);
    s.step(3);
    // The comparison is exact: a charge time of zero must give the maximum itself, not an infinity
    // or NaN from a division, and holding on for three frames must not raise it.
    EXPECT_EQ(s.w().component<Shooter2>("Weapon").power, 30000);
}

TEST(SiegeWeapons, TheAimingCameraTurnsTowardTheCursorWhileTheRightButtonIsHeld) {
    SiegeWorld s;
    // The wall spans x from −70 to −10 at a depth of 50, so it lies wholly left of the camera's
    // starting axis and a cursor at the right edge misses it.
    s.load({kCamera, R"({"name": "Wall", "layer": 8, "position": [-40, 0, 50],
        "components": [{"type": "BoxCollider", "fields": {"size": [60, 60, 1]}}]})"});
    auto& cam = s.w().component<CameraControl>("Weapon");
    auto& audio = s.w().component<AudioSource>("Weapon");
    Transform& t = s.object("Weapon").transform();
    s.input().setMousePosition({1280, 360});  // right edge, middle height: clear of layer 8
    s.input().setMouseButton(1, true);
    s.step();
    EXPECT_TRUE(audio.isPlaying());
    // With nothing under the cursor the target point lies far out along the view, so x is large
    // and positive at the right edge.
    EXPECT_GT(cam.targetPoint.x, 10000);
    EXPECT_NEAR(t.eulerAngles().y, 30 * 0.02f, 1e-3f) << "at most RotateSpeed × dt";
    // At 0.6 degrees a frame, 200 steps could turn 120 degrees, so the yaw has ample time to reach
    // its limit and be held there.
    s.step(200);
    EXPECT_NEAR(t.eulerAngles().y, 35, 1e-3f) << "held at the yaw limit";
    s.input().setMouseButton(1, false);
    s.step();
    EXPECT_FALSE(audio.isPlaying());

    // Over the wall on layer 8 the target point stays where it was.
    t.setEulerAngles({0, 0, 0});
    // Saved before the cursor moves, while the point still belongs to the right edge.
    const Vec3 before = cam.targetPoint;
    s.input().setMousePosition({0, 360});
    s.input().setMouseButton(1, true);
    s.step(5);
    EXPECT_EQ(cam.targetPoint, before);
    // Five frames allow up to 3 degrees. The sign matters: positive yaw is to the right, while the
    // cursor is now at the left edge.
    EXPECT_GT(t.eulerAngles().y, 0.5f) << "still turning toward the old point";
}

}  // namespace
}  // namespace wf
