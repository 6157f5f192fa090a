/*
 * Drives a real player through simulated axes, buttons and teleports, and checks what reaches the
 * motor and the drive's grounded and InWater flags. DriveLevel builds the world: a floor of grass
 * and one of water with their tops level at y = 0, and the player turned to face +x. Each test
 * sets its input first and then steps the world, because the components react only during a step.
 */
#include "player/KeyboardDrive.h"

#include "engine/input/InputModule.h"
#include "tests/support/OnFootPlayer.h"
#include "tests/support/SceneText.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace test;

// The player faces +x (yaw 90°) over grass, with a water floor from x = 20 on.
struct DriveLevel {
    DriveLevel() {
        // The material has to be stored before the load, since the scene text refers to it by this
        // path.
        w->assets().put<PhysicMaterial>("physics/water.json",
                                        std::make_shared<PhysicMaterial>(PhysicMaterial{0.1f}));
        std::string p = player({0, 1.0f, 0}, "{}",
                               R"({"type": "FPSInputController"},
                                  {"type": "KeyboardDrive", "fields": {"waterMaterial": "physics/water.json"}})");
        // player() is given no rotation here, so one is spliced in front of the first "components"
        // key. The yaw of 90° makes forward +x and right -z, which the expected directions below
        // depend on.
        p.insert(p.find(R"("components")"), R"("rotation": [0, 90, 0], )");
        // Grass covers x from -20 to 20 and the pool floor 20 to 60, so x = 0 and x = 40 are well
        // clear of the seam.
        w.load(scene({box("Grass", {0, -0.5f, 0}, {40, 1, 40}),
                      box("Pool Floor", {40, -0.5f, 0}, {40, 1, 40}, R"("material": "physics/water.json")"),
                      p}));
        w.step(5);
    }
    void axes(float h, float v) {
        inputOf(w.world()).setAxisOverride("Horizontal", h);
        inputOf(w.world()).setAxisOverride("Vertical", v);
    }
    CharacterMotor& motor() { return w.component<CharacterMotor>("Player"); }
    FPSInputController& drive() { return w.component<FPSInputController>("Player"); }
    TestWorld w;
};

TEST(KeyboardDrive, AxesMoveAlongAndAcrossTheFacingWithTheSquaredResponse) {
    struct Case {
        float h, v;
        Vec3 world;  // expected move direction, the player facing +x
    };
    // The response squares the size and keeps the sign: -0.5 gives -0.25. For (1, 1) the length is
    // capped at 1, so each part is sqrt(0.5), about 0.71.
    const float d = 0.5f;  // a full diagonal is capped at length 1
    const Case cases[] = {
        {0, 1, {1, 0, 0}},
        {0, -0.5f, {-0.25f, 0, 0}},
        {1, 0, {0, 0, -1}},
        {1, 1, {std::sqrt(d), 0, -std::sqrt(d)}},
    };
    DriveLevel level;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.v);
        level.axes(c.h, c.v);
        level.w.step();
        EXPECT_NEAR(glm::length(level.motor().inputMoveDirection - c.world), 0, 1e-4f);
    }
    // Without keys the joystick's move (here none) stands.
    level.axes(0, 0);
    // Both axes are 0 here, so a full forward move can come only from the joystick message.
    level.w.object("Player").sendMessage("SetYJoystickVale", Value(100.0f));
    level.w.step();
    EXPECT_NEAR(glm::length(level.motor().inputMoveDirection - Vec3{1, 0, 0}), 0, 1e-4f);
}

TEST(KeyboardDrive, JumpHoldsTheMotorsJumpInput) {
    DriveLevel level;
    inputOf(level.w.world()).setButton("Jump", true);
    level.w.step();
    EXPECT_TRUE(level.motor().inputJump);
    inputOf(level.w.world()).setButton("Jump", false);
    level.w.step();
    EXPECT_FALSE(level.motor().inputJump);
}

TEST(KeyboardDrive, GroundProbeSetsGroundedOnLandAndInWaterOverWater) {
    DriveLevel level;
    EXPECT_TRUE(level.drive().grounded);
    EXPECT_FALSE(level.drive().InWater);
    // Walking lifts the capsule by its skin; the probe still reaches the ground.
    level.axes(0, 1);
    level.w.step(30);
    EXPECT_TRUE(level.drive().grounded);
    // The axes are released before the teleport so that the player stays where it is put.
    level.axes(0, 0);
    level.w.object("Player").transform().setPosition({40, 1.0f, 0});
    level.w.step(3);
    EXPECT_TRUE(level.drive().InWater);
    EXPECT_FALSE(level.drive().grounded);
    // At y = 5 the grass is out of the probe's reach, so both flags must drop within one step.
    level.w.object("Player").transform().setPosition({0, 5, 0});
    level.w.step();
    EXPECT_FALSE(level.drive().InWater);
    EXPECT_FALSE(level.drive().grounded);
}

}  // namespace
}  // namespace wf
