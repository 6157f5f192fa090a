/*
 * Drives an orbit camera through small JSON levels and checks its angles, distance and placement,
 * and its effect on the player's facing and the sound volume. The tests load a level into a
 * TestWorld, queue input, step the world and compare the camera's transform and public fields with
 * worked values. A frame lasts 0.02 s, and input has to be queued before the step that reads it.
 * The camera takes its target and starting angles in the first step, so whatever it reads at
 * start, such as the stored volume, must be set before that.
 */
#include "engine/audio/AudioListener.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/StoreModule.h"
#include "player/ARPGcamera.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace wf {
namespace {

// The player at the origin facing +z, and the main camera orbiting it. `camera`
// holds extra keys of the camera object ("rotation": …), `fields` its designer fields.
ARPGcamera& playLevel(TestWorld& w, const std::string& camera = "", const std::string& fields = "{}",
                      const std::string& more = "") {
    // The level is glued together as text, so the pieces must bring the right commas: `camera` has
    // none at its end because one is added here, while `more` follows a finished object and must
    // begin with one.
    w.load(R"({"objects": [
        {"name": "Player", "tag": "Player"},
        {"name": "Main Camera", "tag": "MainCamera", )" +
           camera + (camera.empty() ? "" : ", ") + R"("components": [{"type": "ARPGcamera", "fields": )" +
           fields + "}]}" + more + "]}");
    return w.component<ARPGcamera>("Main Camera");
}

Transform& cameraOf(TestWorld& w) {
    return w.object("Main Camera").transform();
}
Transform& playerOf(TestWorld& w) {
    return w.object("Player").transform();
}
Input& inputOf(TestWorld& w) {
    // The qualified name finds the engine's function declared directly in wf. Unqualified calls
    // inside this anonymous namespace find the helper instead.
    return wf::inputOf(w.world());
}

void expectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-3f) {
    // Compares the length of the difference, so the tolerance bounds the error of all three axes
    // together.
    EXPECT_NEAR(glm::length(actual - expected), 0, tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// One frame of mouse movement in pixels ("Mouse X/Y" read 0.1 per pixel).
void moveMouse(TestWorld& w, Vec2 pixels, int frames = 1) {
    // The movement is added again before each step because it counts for one frame: 100 pixels for
    // 10 frames turn the camera by 10 × 50°.
    for (int i = 0; i < frames; ++i) {
        inputOf(w).addMouseDelta(pixels);
        w.step();
    }
}

TEST(ARPGcamera, StartFindsThePlayerTakesThePlacementAndPlaysAtTheStoredVolume) {
    TestWorld w;
    ARPGcamera& cam = playLevel(w, R"("rotation": [20, 30, 0])");
    w.step();
    EXPECT_EQ(cam.target.get(), &playerOf(w));
    // Euler angles are given as pitch, yaw, roll, while the camera keeps yaw in `x` and pitch in
    // `y`, so [20, 30, 0] arrives swapped.
    EXPECT_NEAR(cam.x, 30, 1e-3);
    EXPECT_NEAR(cam.y, 20, 1e-3);
    // A fresh store would read 0.0 and leave the game silent; it stores and plays full volume instead.
    EXPECT_FLOAT_EQ(AudioListener::volume(w.world()), 1.0f);
    // The fallback of -1 tells a stored 1.0 from a key that was never written.
    EXPECT_FLOAT_EQ(settingsOf(w.world()).getFloat("SliderSound", -1), 1.0f);
}

TEST(ARPGcamera, StartAppliesAVolumeThePlayerChose) {
    TestWorld w;
    settingsOf(w.world()).setFloat("SliderSound", 0.35f);
    playLevel(w);
    w.step();
    EXPECT_FLOAT_EQ(AudioListener::volume(w.world()), 0.35f);
}

TEST(ARPGcamera, OrbitsBehindTheLookPointAndAimsAboveTheView) {
    TestWorld w;
    ARPGcamera& cam = playLevel(w, R"("rotation": [30, 90, 0])");
    w.step();
    const Quat view = fromEuler(30, 90, 0);
    EXPECT_LT(angleBetween(cameraOf(w).rotation(), view), 0.01f);
    // The look point is 1.2 above the player and the default distance is 4. With pitch 30 and yaw
    // 90 the forward vector is about (0.87, -0.5, 0), which puts the camera near (-3.46, 3.2, 0).
    // `aim` keeps the yaw but is pitched 10° higher than the view.
    expectNear(cameraOf(w).position(), Vec3{0, 1.2f, 0} - (view * vec3::forward) * 4.0f);
    EXPECT_LT(angleBetween(cam.aim, fromEuler(20, 90, 0)), 0.01f);

    // It follows the player wherever it goes.
    playerOf(w).setPosition({5, 0, 2});
    w.step();
    expectNear(cameraOf(w).position(), Vec3{5, 1.2f, 2} - (view * vec3::forward) * 4.0f);
}

TEST(ARPGcamera, PitchIsClampedAndYawIsNot) {
    TestWorld w;
    ARPGcamera& cam = playLevel(w);
    w.step();
    moveMouse(w, {0, -50}, 20);  // 12° a frame downward
    EXPECT_FLOAT_EQ(cam.y, 70);
    // The stored pitch itself is clamped, not just the rotation made from it. An unclamped sum
    // would be 240° after the first sweep and return to 0 here instead of reaching -10.
    moveMouse(w, {0, 50}, 20);
    EXPECT_FLOAT_EQ(cam.y, -10);
    moveMouse(w, {100, 0}, 10);  // 50° a frame
    EXPECT_NEAR(cam.x, 500, 1e-3);
    // The yaw field keeps growing past a full turn, but the rotation reads back within one: 500 -
    // 360 = 140.
    EXPECT_NEAR(cameraOf(w).eulerAngles().y, 140, 1e-2);
}

TEST(ARPGcamera, ACameraPlacedPitchedUpStartsNear350AndIsClampedToTheHighestPitch) {
    TestWorld w;
    // The player is switched off at start, so the camera has no target and keeps its start pitch.
    w.load(R"({"objects": [{"name": "Player", "tag": "Player", "active": false},
        {"name": "Main Camera", "rotation": [-10, 0, 0], "components": [{"type": "ARPGcamera"}]}]})");
    ARPGcamera& cam = w.component<ARPGcamera>("Main Camera");
    w.step();
    ASSERT_FALSE(cam.target);
    // A pitch of -10 is read back from the rotation as 350. Once a target exists the clamp runs,
    // and since 350 is within one full turn it is not wrapped to -10 but cut to the upper bound,
    // 70.
    EXPECT_NEAR(cam.y, 350, 1e-2);
    cam.target = &playerOf(w);
    w.step();
    EXPECT_FLOAT_EQ(cam.y, 70);
    EXPECT_NEAR(cameraOf(w).eulerAngles().x, 70, 1e-2);
}

TEST(ARPGcamera, ZoomStaysWithinItsBounds) {
    for (float steps : {10.0f, -10.0f}) {
        SCOPED_TRACE(steps);
        TestWorld w;
        ARPGcamera& cam = playLevel(w);
        w.step();
        float last = cam.distance;
        // Far more frames than needed. Each changes the distance by 6 %, so from 4 it takes about
        // 23 frames to reach 1 and 7 to reach 6; the rest show that the bound holds.
        for (int i = 0; i < 400; ++i) {
            inputOf(w).addScroll({0, steps});
            w.step();
            // Wheel away from the player zooms in.
            if (steps > 0) {
                EXPECT_LE(cam.distance, last);
            } else {
                EXPECT_GE(cam.distance, last);
            }
            last = cam.distance;
        }
        EXPECT_FLOAT_EQ(cam.distance, steps > 0 ? 1 : 6);
        expectNear(cameraOf(w).position(), {0, 1.2f, -cam.distance});
    }
}

TEST(ARPGcamera, ZoomIsProportionalToTheDistance) {
    TestWorld w;
    ARPGcamera& cam = playLevel(w, "", R"({"distance": 5})");
    w.step();
    inputOf(w).addScroll({0, 10});  // "Mouse ScrollWheel" 1 for one frame
    w.step();
    // The change is axis × frame time × rate × distance, here 1 × 0.02 × 3 × 5 = 0.3, leaving 4.7.
    EXPECT_NEAR(cam.distance, 5 - 1 * 0.02f * 3 * 5, 1e-4);
}

TEST(ARPGcamera, WhilePausedTheCameraNeitherTurnsNorFollows) {
    TestWorld w;
    ARPGcamera& cam = playLevel(w);
    w.step();
    const Vec3 where = cameraOf(w).position();
    w->setTimeScale(0);
    playerOf(w).setPosition({3, 0, 3});
    moveMouse(w, {100, 100}, 5);
    EXPECT_EQ(cam.x, 0);
    EXPECT_EQ(cam.y, 0);
    expectNear(cameraOf(w).position(), where);
    w->setTimeScale(1);
    w.step();
    // Movement made during the pause is dropped rather than saved up: the yaw is still 0, so the
    // camera lands 4 units straight behind the player's new place.
    expectNear(cameraOf(w).position(), {3, 1.2f, -1});
}

TEST(ARPGcamera, WithoutATargetTheCameraNeverMoves) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Main Camera", "position": [1, 2, 3], "rotation": [5, 6, 0],
        "components": [{"type": "ARPGcamera"}]}]})");
    moveMouse(w, {50, 50}, 5);
    expectNear(cameraOf(w).position(), {1, 2, 3});
    EXPECT_LT(angleBetween(cameraOf(w).rotation(), fromEuler(5, 6, 0)), 0.01f);
}

TEST(ARPGcamera, AttackingMovingOrLockingOnTurnsThePlayerToTheCameraYaw) {
    struct Case {
        const char* name;
        // Presses or releases the case's input. The camera is passed along because `lockOn` is a
        // field of it and not an input.
        std::function<void(TestWorld&, ARPGcamera&, bool)> hold;
        bool turns;
    };
    const Case cases[] = {
        {"Fire1", [](TestWorld& w, ARPGcamera&, bool on) { inputOf(w).setButton("Fire1", on); }, true},
        {"Fire2", [](TestWorld& w, ARPGcamera&, bool on) { inputOf(w).setButton("Fire2", on); }, true},
        {"Horizontal",
         [](TestWorld& w, ARPGcamera&, bool on) {
             if (on)
                 inputOf(w).setAxisOverride("Horizontal", 0.5f);
             else
                 inputOf(w).clearAxisOverride("Horizontal");
         },
         true},
        {"Vertical",
         [](TestWorld& w, ARPGcamera&, bool on) {
             if (on)
                 inputOf(w).setAxisOverride("Vertical", -1);
             else
                 inputOf(w).clearAxisOverride("Vertical");
         },
         true},
        {"lockOn", [](TestWorld&, ARPGcamera& cam, bool on) { cam.lockOn = on; }, true},
        {"nothing held", [](TestWorld&, ARPGcamera&, bool) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world per case keeps input held in one case from turning the player in the next.
        TestWorld w;
        ARPGcamera& cam = playLevel(w, R"("rotation": [25, 120, 0])");
        w.step();
        c.hold(w, cam, true);
        w.step(2);
        // Only the yaw is handed on. The camera's pitch of 25° must not tilt the player.
        const Quat facing = c.turns ? fromEuler(0, 120, 0) : kIdentity;
        EXPECT_LT(angleBetween(playerOf(w).rotation(), facing), 0.01f);

        // Letting go leaves the player facing as it was while the camera turns on.
        c.hold(w, cam, false);
        moveMouse(w, {20, 0}, 3);
        // 20 pixels turn the yaw by 10° a frame, so three frames bring it from 120 to 150 while
        // the player stays behind at its old facing.
        EXPECT_NEAR(cam.x, 150, 1e-3);
        EXPECT_LT(angleBetween(playerOf(w).rotation(), facing), 0.01f);
    }
}

TEST(ARPGcamera, ClampAngleWrapsOnceBeyondAFullTurnThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // 370 wraps to 10 and -365 to -5, while 350 is not beyond a full turn and goes straight to the
    // bound. The wide bounds of the last case expose the single wrap: -725 + 360 = -365 is left as
    // it is.
    const Case cases[] = {
        {350, -10, 70, 70}, {30, -10, 70, 30},   {-20, -10, 70, -10},
        {370, -10, 70, 10}, {-365, -10, 70, -5}, {-725, -1000, 1000, -365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_FLOAT_EQ(ARPGcamera::ClampAngle(c.angle, c.min, c.max), c.expected);
    }
}

// A wall across the line of sight behind the player: its near face `gap` units behind the look point.
std::string wallBehind(float gap) {
    // The box is 1 deep, so its centre lies half a unit beyond the near face: a gap of 2 puts the
    // centre at z = -2.5. The leading comma is what `playLevel` needs for its `more` argument.
    return R"(, {"name": "Wall", "position": [0, 1.2, )" + std::to_string(-gap - 0.5f) +
           R"(], "components": [{"type": "BoxCollider", "fields": {"size": [10, 10, 1]}}]})";
}

TEST(ARPGcamera, AWallBehindThePlayerPullsTheCameraInFrontOfIt) {
    TestWorld w;
    ARPGcamera& cam = playLevel(w, "", "{}", wallBehind(2));
    w.step();
    // The camera stops 0.28 short of the hit: 2 - 0.28 = 1.72.
    EXPECT_NEAR(glm::length(cameraOf(w).position() - Vec3{0, 1.2f, 0}), 1.72f, 1e-3);
    expectNear(cameraOf(w).position(), {0, 1.2f, -1.72f});
    EXPECT_FLOAT_EQ(cam.distance, 4);

    // The orbit distance was kept, so the camera moves back out once the wall is gone.
    w->destroy(w.object("Wall"));
    w.step(2);
    expectNear(cameraOf(w).position(), {0, 1.2f, -4});
}

TEST(ARPGcamera, AnObstacleCloserThanTheGapPutsTheCameraPastTheLookPoint) {
    TestWorld w;
    playLevel(w, "", "{}", wallBehind(0.1f));
    w.step();
    // The same 0.28 is taken off a hit at 0.1, giving -0.18, so the camera ends up on the +z side
    // of the look point.
    expectNear(cameraOf(w).position(), {0, 1.2f, 0.18f});
}

TEST(ARPGcamera, FreezesTheRotationOfARigidBodyOnTheCamera) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Player", "tag": "Player"}, {"name": "Main Camera", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "ARPGcamera"}]}]})");
    w.step();
    // The level data does not mention freezeRotation, so this reads what the first step left on
    // the body.
    EXPECT_TRUE(w.component<Rigidbody>("Main Camera").freezeRotation);
}

}  // namespace
}  // namespace wf
