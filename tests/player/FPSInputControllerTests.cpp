/*
 * Sends joystick drags to a player as messages and checks the move direction they produce and the
 * speed the motor reaches. A message only stores the scaled value; the drive turns it into motor
 * input in its frame tick, so a step must come between sending and checking. The motor's physics
 * then uses that input from the next frame on.
 */
#include "engine/controls/DragJoystick.h"
#include "player/FPSInputController.h"
#include "tests/support/OnFootPlayer.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace test;

// The player faces +x (yaw 90°), so the drive must follow its facing rather than world forward.
std::string drivenPlayer() {
    std::string p = player({0, 1.2f, 0}, "{}", R"({"type": "FPSInputController"})");
    // The rotation goes in as a sibling key just before `components`, so the text must contain
    // that key.
    p.insert(p.find(R"("components")"), R"("rotation": [0, 90, 0], )");
    return p;
}

TEST(FPSInputController, JoystickYBecomesASquaredMoveAlongTheFacingWithBackwardHalved) {
    struct Case {
        float offset;        // drag Y in pixels
        float storedY;       // JoystickPosY
        float signedLength;  // along the facing
    };
    const Case cases[] = {
        {100, 1, 1},
        {50, 0.5f, 0.25f},
        {0, 0, 0},
        {-100, -0.5f, -0.25f},
        {-50, -0.25f, -0.0625f},
        {150, 1.5f, 1},
        {-150, -0.75f, -0.5625f},
        {-200, -1, -1},
        {-300, -1.5f, -1},
    };
    TestWorld w;
    w.load(scene({ground(), drivenPlayer()}));
    const auto& drive = w.component<FPSInputController>("Player");
    const auto& motor = w.component<CharacterMotor>("Player");
    ASSERT_EQ(drive.motor.get(), &motor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Forward drags are divided by 100 and backward ones by 200; the length is then limited to
        // 1 and squared with its sign kept. For example, -150 is stored as -0.75 and gives
        // -0.5625, while 150 is stored as 1.5 and gives 1.
        w.object("Player").sendMessage(DragJoystick::kSetYJoystickVale, Value(c.offset));
        EXPECT_FLOAT_EQ(drive.JoystickPosY, c.storedY);
        w.step();
        const Vec3 facing = w.object("Player").transform().forward();
        EXPECT_NEAR(glm::length(motor.inputMoveDirection - facing * c.signedLength), 0.0f, 1e-5f);
    }
}

TEST(FPSInputController, FullForwardDrivesAtMaximumSpeedAndZeroStopsOnTheGround) {
    TestWorld w;
    w.load(scene({ground(), drivenPlayer()}));
    w.object("Player").sendMessage(DragJoystick::kSetYJoystickVale, Value(100.0f));
    w.step(60);
    const auto& motor = w.component<CharacterMotor>("Player");
    // The player is turned to +x, so full speed must appear on x and none on z.
    EXPECT_NEAR(motor.movement.velocity.x, 10.0f, 0.05f);
    EXPECT_NEAR(motor.movement.velocity.z, 0.0f, 0.05f);

    w.object("Player").sendMessage(DragJoystick::kSetYJoystickVale, Value(0.0f));
    // The drive's frame tick feeds the next frame's physics tick: 9 ticks of 30 units/s² in 10 frames.
    w.step(10);
    EXPECT_NEAR(motor.movement.velocity.x, 10 - 9 * 0.6f, 0.05f);
    w.step(20);
    EXPECT_NEAR(glm::length(motor.movement.velocity), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace wf
