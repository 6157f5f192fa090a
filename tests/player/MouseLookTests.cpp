/*
 * Feeds mouse movement to a head that starts with a yaw of 90° and checks the stored angles and
 * the resulting rotation. playHead() loads the scene and runs one frame, so the component has
 * recorded its original rotation before drag() adds movement frame by frame. The angles add up
 * from one frame to the next, so the order of drags within a test matters.
 */
#include "engine/input/InputModule.h"
#include "engine/physics/Rigidbody.h"
#include "player/MouseLook.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// A head turned 90° to the right in the level, looked around with the mouse.
MouseLook& playHead(TestWorld& w, const std::string& axes = "MouseXAndY") {
    w.load(R"({"objects": [{"name": "Head", "rotation": [0, 90, 0], "components": [
        {"type": "MouseLook", "fields": {"axes": ")" +
           axes + R"("}}]}]})");
    w.step();
    return w.component<MouseLook>("Head");
}

// Moves the mouse by `pixels` each frame for `frames` frames ("Mouse X/Y" read 0.1 per pixel).
void drag(TestWorld& w, Vec2 pixels, int frames) {
    for (int i = 0; i < frames; ++i) {
        // The movement is added anew before each step, so every frame sees the same amount.
        inputOf(w.world()).addMouseDelta(pixels);
        w.step();
    }
}

void expectRotation(const Quat& actual, const Quat& expected) {
    // Compared by the angle between them, because a quaternion and its negative are the same
    // rotation and parts could differ in sign.
    EXPECT_LT(angleBetween(actual, expected), 0.01f)
        << "angles " << toEuler(actual).x << ", " << toEuler(actual).y << ", " << toEuler(actual).z;
}

TEST(MouseLook, PitchStopsAtSixtyDegreesBothWaysWhileYawStaysFree) {
    TestWorld w;
    MouseLook& look = playHead(w);
    const Quat original = fromEuler(0, 90, 0);
    expectRotation(look.originalRotation, original);

    // 10 pixels x 0.1 x 15 = 15° a frame, so ten frames ask for 150° and the stop holds it at 60.
    drag(w, {0, 10}, 10);  // 15° of pitch a frame, up
    EXPECT_FLOAT_EQ(look.rotationY, 60);
    expectRotation(w.object("Head").transform().localRotation(), original * angleAxis(60, vec3::left));
    EXPECT_NEAR(w.object("Head").transform().localEulerAngles().x, 300, 0.01);  // looking up

    // The 120° between the stops take 8 frames; the other 12 push against the lower one.
    drag(w, {0, -10}, 20);
    EXPECT_FLOAT_EQ(look.rotationY, -60);

    drag(w, {20, 0}, 10);  // 30° of yaw a frame
    EXPECT_FLOAT_EQ(look.rotationX, 300);
    EXPECT_FLOAT_EQ(look.rotationY, -60);
    // Yaw is applied before pitch, so pitch turns about the already turned left axis; swapping the
    // two would tilt the head sideways.
    expectRotation(w.object("Head").transform().localRotation(),
                   original * angleAxis(300, vec3::up) * angleAxis(-60, vec3::left));
}

TEST(MouseLook, SingleAxisModesIgnoreTheOtherAxis) {
    struct Case {
        const char* axes;
        float yaw, pitch;
    };
    const Case cases[] = {{"MouseX", 30, 0}, {"MouseY", 0, 30}, {"MouseXAndY", 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axes);
        // A fresh world for each case, since angles from the case before would carry over.
        TestWorld w;
        MouseLook& look = playHead(w, c.axes);
        drag(w, {10, 10}, 2);  // 15° a frame on each axis
        EXPECT_FLOAT_EQ(look.rotationX, c.yaw);
        EXPECT_FLOAT_EQ(look.rotationY, c.pitch);
        expectRotation(w.object("Head").transform().localRotation(),
                       fromEuler(0, 90, 0) * angleAxis(look.rotationX, vec3::up) *
                           angleAxis(look.rotationY, vec3::left));
    }
}

TEST(MouseLook, ClampAngleWrapsOnceBeyondAFullTurnThenClamps) {
    struct Case {
        float angle, min, max, expected;
    };
    // One turn is added or removed only beyond ±360: 370 becomes 10, and 725 becomes 365, which is
    // clamped to 360. 350 is not beyond a full turn, so it clamps to 70 and is not read as -10.
    // -365 becomes -5, which is within its range.
    const Case cases[] = {
        {30, -60, 60, 30},      {75, -60, 60, 60},     {-75, -60, 60, -60}, {370, -360, 360, 10},
        {-370, -360, 360, -10}, {725, -360, 360, 360}, {350, -10, 70, 70},  {-365, -10, 70, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_FLOAT_EQ(MouseLook::ClampAngle(c.angle, c.min, c.max), c.expected);
    }
}

TEST(MouseLook, FreezesTheRotationOfARigidBodyOnItsObject) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Head", "components": [
        {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "MouseLook"}]}]})");
    w.step();
    // Otherwise physics could turn the body as well as the mouse does.
    EXPECT_TRUE(w.component<Rigidbody>("Head").freezeRotation);
}

}  // namespace
}  // namespace wf
