/*
 * Drives a character motor through small simulated worlds and checks how it jumps, falls,
 * accelerates, slides and rides platforms. MotorScene loads a level from generated JSON; a test
 * then writes input fields on the motor, steps the world, and reads position, velocity and the
 * listener's message counts. Input must be written before the step that is meant to use it. Tests
 * that need a standing player let it land first. Expected numbers rest on a 0.02 s step, except in
 * the test that sets its own frame time.
 */
#include "player/CharacterMotor.h"
#include "tests/support/OnFootPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace wf {
namespace {

using namespace test;

/// A player on flat ground (top at y = 0), or wherever `objects` put it.
struct MotorScene {
    TestWorld w;
    explicit MotorScene(const std::vector<std::string>& objects) { w.load(scene(objects)); }
    // Starts the player at y = 1.2, a little above the 1.08 at which it rests on this ground, so
    // it has to drop first. Call settle() before relying on contact.
    explicit MotorScene(const std::string& motorFields = "{}")
        : MotorScene(std::vector<std::string>{ground(), player({0, 1.2f, 0}, motorFields)}) {}

    CharacterMotor& motor() { return w.component<CharacterMotor>("Player"); }
    MotorListener& listener() { return w.component<MotorListener>("Player"); }
    Transform& body() { return w.object("Player").transform(); }
    Vec3 position() { return body().position(); }
    // Leaves out y, so gravity and jump speed do not count towards walking speed.
    float horizontalSpeed() {
        const Vec3 v = motor().movement.velocity;
        return std::sqrt(v.x * v.x + v.z * v.z);
    }
    /// Steps until the motor stands on the ground.
    void settle() {
        // This is a fixed wait of 30 steps, 0.6 s at the usual step, and not a loop until contact.
        // A player started much higher would still be falling and fail the assertion.
        w.step(30);
        ASSERT_TRUE(motor().grounded);
    }
    /// Highest rise above the current height over `frames` frames; the jump input is held for `holdFrames`.
    float jumpRise(int holdFrames, int frames = 200) {
        const float start = position().y;
        float top = start;
        for (int i = 0; i < frames; ++i) {
            // With holdFrames = 1 the button is down for the first step only; a value above
            // `frames` keeps it down throughout.
            motor().inputJump = i < holdFrames;
            w.step();
            top = std::max(top, position().y);
        }
        return top - start;
    }
};

TEST(CharacterMotor, JumpHeightsFollowTheInputAndTheHeightMessage) {
    struct Case {
        const char* name;
        float newHeight;  // 0: keep the defaults
        int holdFrames;
        float expectedRise;
    };
    const Case cases[] = {
        {"tap", 0, 1, 1.0f},             // baseHeight
        {"held", 0, 1000, 1.0f + 4.1f},  // baseHeight + extraHeight
        {"tap after SetNewHeight 3", 3, 1, 3.0f},
        {"held after SetNewHeight 3", 3, 1000, 6.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene per case keeps a changed height and the jump count out of the next case.
        // After the message with 3, a tap rises 3 and a held jump 6, so the extra lift is also 3
        // instead of 4.1.
        MotorScene s;
        s.settle();
        if (c.newHeight > 0)
            s.w.object("Player").sendMessage(CharacterMotor::kSetNewHeight, Value(c.newHeight));
        EXPECT_NEAR(s.jumpRise(c.holdFrames, 300), c.expectedRise, 0.15f);
        // The held cases land well within the 300 frames with the button still down, so a count of
        // 1 also shows that holding does not start a second jump.
        EXPECT_EQ(s.listener().jumps, 1);
    }
}

TEST(CharacterMotor, TakeOffSpeedAndHeldLiftTimeFollowTheHeights) {
    MotorScene s;
    // The speed that just reaches a height h is √(2 · h · gravity); with height 1 and gravity 10
    // that is √20 ≈ 4.47.
    EXPECT_NEAR(s.motor().CalculateJumpVerticalSpeed(1), std::sqrt(20.0f), 1e-5f);
    s.settle();
    // Held: gravity is cancelled for extraHeight / take-off speed, 4.1 / √20 ≈ 0.917 s.
    s.motor().inputJump = true;
    s.w.step();
    EXPECT_NEAR(s.motor().movement.velocity.y, std::sqrt(20.0f), 0.01f);
    int liftFrames = 0;
    // One tick of gravity takes off 0.2 units/s, so the 0.01 margin ends the loop on the first
    // tick without lift. The expected 0.917 s is about 46 ticks, and the tolerance below accepts
    // 45 to 47.
    while (liftFrames < 200 && s.motor().movement.velocity.y > std::sqrt(20.0f) - 0.01f) {
        s.w.step();
        ++liftFrames;
    }
    EXPECT_NEAR(liftFrames * 0.02f, 4.1f / std::sqrt(20.0f), 0.03f);
}

TEST(CharacterMotor, FallSpeedIsCappedAtMaxFallSpeed) {
    // The ground is out of reach: 200 steps are 4 s, and at 20 units/s or less the fall covers at
    // most 80 of the 500 units.
    MotorScene s({ground(-500), player({0, 0, 0})});
    float fastest = 0;
    for (int i = 0; i < 200; ++i) {
        s.w.step();
        // Downward speeds are negative, so the minimum is the fastest fall. The cap is reached
        // after about 2 s, which leaves half the run to show that it holds.
        fastest = std::min(fastest, s.motor().movement.velocity.y);
    }
    EXPECT_GE(fastest, -20.0f - 1e-4f);
    EXPECT_NEAR(s.motor().movement.velocity.y, -20.0f, 1e-4f);
    EXPECT_FALSE(s.motor().grounded);
}

TEST(CharacterMotor, GroundAccelerationIsLimitedAndReachesMaxSpeed) {
    MotorScene s;
    s.settle();
    s.motor().inputMoveDirection = vec3::forward;
    s.w.step();
    // One tick adds at most 30 × 0.02 = 0.6 units/s, so five ticks give 3. Full speed of 10 needs
    // about 17 ticks, well inside the 50 that follow.
    EXPECT_NEAR(s.horizontalSpeed(), 30 * 0.02f, 0.01f);
    s.w.step(4);
    EXPECT_NEAR(s.horizontalSpeed(), 5 * 30 * 0.02f, 0.02f);
    s.w.step(50);
    EXPECT_NEAR(s.motor().movement.velocity.z, 10.0f, 0.02f);
    EXPECT_NEAR(s.motor().movement.velocity.x, 0.0f, 0.02f);
    EXPECT_TRUE(s.motor().grounded);

    // Half the input length asks for half the speed.
    s.motor().inputMoveDirection = vec3::forward * 0.5f;
    s.w.step(50);
    EXPECT_NEAR(s.motor().movement.velocity.z, 5.0f, 0.02f);
}

TEST(CharacterMotor, AirAccelerationIsLimitedAndWithoutControlTheVelocityCoasts) {
    MotorScene s({ground(-500), player({0, 0, 0})});
    s.motor().inputMoveDirection = vec3::right;
    s.w.step(5);
    // The first tick still counts as grounded (the motor starts grounded, with no ground normal to
    // steer along), then 20 units/s² in the air.
    EXPECT_NEAR(s.motor().movement.velocity.x, 4 * 20 * 0.02f, 0.02f);
    const float before = s.motor().movement.velocity.x;

    s.motor().canControl = false;
    const float fallBefore = s.motor().movement.velocity.y;
    s.w.step(10);
    EXPECT_NEAR(s.motor().movement.velocity.x, before, 1e-4f);
    // Ten ticks of gravity take off 10 × 10 × 0.02 = 2 units/s. After 15 ticks in all the fall is
    // still far from the 20 units/s cap, so the change stays linear.
    EXPECT_NEAR(s.motor().movement.velocity.y, fallBefore - 10 * 10 * 0.02f, 1e-3f);
    // The motor itself clears the direction while control is off; the test never resets it.
    EXPECT_EQ(s.motor().inputMoveDirection, vec3::zero);
}

TEST(CharacterMotor, WithoutControlOnTheGroundItCoastsToAStopAndCannotJump) {
    MotorScene s;
    s.settle();
    s.motor().inputMoveDirection = vec3::forward;
    s.w.step(50);
    ASSERT_NEAR(s.horizontalSpeed(), 10.0f, 0.02f);

    s.motor().canControl = false;
    s.motor().inputJump = true;
    const float height = s.position().y;
    s.w.step(5);
    // Braking uses the same limit as speeding up: five ticks of 0.6 bring 10 down to 7, and about
    // 17 ticks bring it to rest, fewer than the 25 run in total.
    EXPECT_NEAR(s.horizontalSpeed(), 10.0f - 5 * 30 * 0.02f, 0.02f);
    s.w.step(20);
    EXPECT_NEAR(s.horizontalSpeed(), 0.0f, 1e-3f);
    EXPECT_TRUE(s.motor().grounded);
    EXPECT_EQ(s.listener().jumps, 0);
    EXPECT_NEAR(s.position().y, height, 0.01f);
}

TEST(CharacterMotor, SpeedLimitsFormAnEllipseAndSpeedMessagesCompound) {
    MotorScene s(R"({"movement": {"maxForwardSpeed": 10, "maxSidewaysSpeed": 6, "maxBackwardsSpeed": 4}})");
    CharacterMotor& m = s.motor();
    // A zero vector has no direction to measure, so its limit must come out as 0 and not as NaN.
    EXPECT_FLOAT_EQ(m.MaxSpeedInDirection(vec3::zero), 0);
    EXPECT_NEAR(m.MaxSpeedInDirection(vec3::forward), 10, 1e-4f);
    EXPECT_NEAR(m.MaxSpeedInDirection(vec3::forward * 0.2f), 10, 1e-4f);  // only the direction counts
    EXPECT_NEAR(m.MaxSpeedInDirection(vec3::right), 6, 1e-4f);
    EXPECT_NEAR(m.MaxSpeedInDirection(vec3::back), 4, 1e-4f);

    // Each message multiplies the current limits, so two of 1.5 make 2.25: 10 becomes 22.5, 6
    // becomes 13.5 and 4 becomes 9. Each one also logs a line "e", which is counted below.
    s.w.object("Player").sendMessage(CharacterMotor::kSetNewMoveSpeed, Value(1.5f));
    s.w.object("Player").sendMessage(CharacterMotor::kSetNewMoveSpeed, Value(1.5f));
    EXPECT_FLOAT_EQ(m.movement.maxForwardSpeed, 22.5f);
    EXPECT_FLOAT_EQ(m.movement.maxSidewaysSpeed, 13.5f);
    EXPECT_FLOAT_EQ(m.movement.maxBackwardsSpeed, 9.0f);
    const auto& lines = s.w.log().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.text == "e"; }), 2);
}

TEST(CharacterMotor, ASpeedMultiplierOfZeroStandsThePlayerStillAndGravityStillPullsItDown) {
    MotorScene s(std::vector<std::string>{ground(), player({0, 3, 0})});
    CharacterMotor& m = s.motor();
    s.w.object("Player").sendMessage("SetNewMoveSpeed", Value(0.0f));
    // With all three limits at 0 the ellipse has no extent in any direction. The result must still
    // be a plain 0, since a NaN here would spread into velocity and position.
    for (const Vec3 d : {vec3::forward, vec3::back, vec3::right, Vec3{1, 0, 1}})
        EXPECT_EQ(m.MaxSpeedInDirection(d), 0);
    m.inputMoveDirection = vec3::forward;
    s.w.step(60);
    EXPECT_TRUE(m.grounded) << "it fell to the ground";
    EXPECT_NEAR(s.position().y, 1.08f, 0.01f);  // the controller's skin above the ground
    EXPECT_NEAR(s.position().x, 0, 1e-4f);
    EXPECT_NEAR(s.position().z, 0, 1e-4f);
    EXPECT_FALSE(s.w.logged("not finite"));

    // One limit alone at 0 leaves the ellipse a line: only straight along the other axis moves.
    m.movement.maxForwardSpeed = m.movement.maxBackwardsSpeed = 8;
    EXPECT_FLOAT_EQ(m.MaxSpeedInDirection(vec3::forward), 8);
    // The sideways limit is still 0 from the message, so a direction with any sideways share gets
    // no speed at all.
    EXPECT_FLOAT_EQ(m.MaxSpeedInDirection(Vec3{1, 0, 1}), 0);
    m.movement.maxForwardSpeed = m.movement.maxBackwardsSpeed = 0;
    m.movement.maxSidewaysSpeed = 5;
    EXPECT_FLOAT_EQ(m.MaxSpeedInDirection(vec3::left), 5);
    EXPECT_FLOAT_EQ(m.MaxSpeedInDirection(vec3::forward), 0);
}

TEST(CharacterMotor, UphillSlowsByTheSlopeCurve) {
    const AnimationCurve curve = CharacterMotorMovement::defaultSlopeSpeedMultiplier();
    EXPECT_FLOAT_EQ(curve.evaluate(-45), 1);
    EXPECT_FLOAT_EQ(curve.evaluate(0), 1);
    EXPECT_NEAR(curve.evaluate(45), 0.5f, 1e-5f);
    // Between 0° and 90° the expected values follow 1 - 3t² + 2t³ with t = angle / 90. For 45°, t
    // = 1/2 gives 0.5; for 30°, t = 1/3 gives about 0.741.
    EXPECT_NEAR(curve.evaluate(30), 1 - 3 / 9.0f + 2 / 27.0f, 1e-5f);
    EXPECT_FLOAT_EQ(curve.evaluate(120), 0);
}

// Drops the player from a height; returns the frame count after which it first stands.
int framesUntilLanding(MotorScene& s) {
    // Counting from 1 makes the result usable as a step count that replays the same fall up to its
    // landing.
    for (int i = 1; i <= 200; ++i) {
        s.w.step();
        // The motor starts out grounded before it has touched anything, so the landing message is
        // needed as well.
        if (s.motor().grounded && s.listener().lands > 0) return i;
    }
    return -1;
}

TEST(CharacterMotor, AJumpPressIsRememberedForAFifthOfASecond) {
    const std::vector<std::string> drop{ground(), player({0, 4, 0})};
    int landing = 0;
    {
        // A trial run measures the landing frame; the cases below rely on the same scene falling
        // in the same way again.
        MotorScene probe(drop);
        landing = framesUntilLanding(probe);
        ASSERT_GT(landing, 20);
    }
    struct Case {
        float secondsBeforeLanding;
        bool jumps;
    };
    for (const Case c : {Case{0.15f, true}, Case{0.25f, false}}) {
        SCOPED_TRACE(c.secondsBeforeLanding);
        MotorScene s(drop);
        // 0.15 s is about 7.5 frames and 0.25 s about 12.5. They lie on either side of the 10
        // frames in 0.2 s, so rounding up or down does not change the outcome.
        const int press = landing - static_cast<int>(std::lround(c.secondsBeforeLanding / 0.02f));
        s.w.step(press);
        s.motor().inputJump = true;  // held from here on
        // Runs three frames past the landing, which gives a remembered press time to become a jump
        // while the player is still in the air.
        s.w.step(landing - press + 3);
        EXPECT_EQ(s.listener().jumps, c.jumps ? 1 : 0);
        EXPECT_EQ(s.motor().IsJumping(), c.jumps);
    }
}

TEST(CharacterMotor, SlidesDownGroundSteeperThanTheSlopeLimit) {
    // A 50° ramp descending toward +z; the controller's slope limit is 45°.
    MotorScene s({box("Ramp", {0, -5, 0}, {20, 1, 80}, "", {50, 0, 0}), player({0, -2.5f, 0})});
    bool slid = false;
    for (int i = 0; i < 50; ++i) {
        s.w.step();
        // Remembers a slide from any frame, so the check does not depend on the state in one
        // chosen frame.
        slid = slid || s.motor().IsSliding();
    }
    EXPECT_TRUE(slid);
    EXPECT_TRUE(s.motor().TooSteep());
    EXPECT_GT(s.position().z, 3.0f);
    // Along the slope the speed approaches slidingSpeed (15 units/s).
    const Vec3 v = s.motor().movement.velocity;
    // 15 units/s along a 50° slope has a horizontal part of 15 × cos 50° ≈ 9.6, so 8 is a lower
    // bound just under it.
    EXPECT_GT(v.z, 8.0f);
    EXPECT_NEAR(std::abs(v.x), 0.0f, 0.05f);

    // Sideways input keeps its full share while sliding.
    s.motor().inputMoveDirection = vec3::right;
    s.w.step(10);
    EXPECT_GT(s.motor().movement.velocity.x, 3.0f);
}

TEST(CharacterMotor, StandsStillOnWalkableSlopes) {
    MotorScene s({box("Ramp", {0, -5, 0}, {20, 1, 80}, "", {30, 0, 0}), player({0, -3.2f, 0})});
    // The first second lets the player drop onto the ramp and come to rest; the next one would
    // reveal a slow creep. At 30° the ramp is below the 45° limit.
    s.w.step(50);
    const Vec3 rest = s.position();
    s.w.step(50);
    EXPECT_FALSE(s.motor().IsSliding());
    EXPECT_TRUE(s.motor().grounded);
    EXPECT_LT(glm::length(s.position() - rest), 0.01f);
}

// Both arguments must be complete JSON objects, as they are pasted in as `fields` values.
std::vector<std::string> platformScene(const std::string& moverFields,
                                       const std::string& motorFields = "{}") {
    // The platform comes first so its mover has moved it before the motor steps.
    std::string platform = box("Platform", {0, 0, 0}, {12, 1, 12});
    // The last `]}` closes the platform's component list, so inserting in front of it appends the
    // mover as one more component.
    platform.insert(platform.rfind("]}"),
                    R"(, {"type": "TestPlatformMover", "fields": )" + moverFields + "}");
    return {platform, ground(-20), player({0, 1.7f, 0}, motorFields)};
}

TEST(CharacterMotor, RidesAMovingPlatform) {
    MotorScene s(platformScene(R"({"velocity": [2, 0, 0]})"));
    s.w.step(20);
    ASSERT_TRUE(s.motor().grounded);
    const Vec3 start = s.position();
    s.w.step(50);
    // 50 steps are 1 s, in which the platform travels 2 units; the player gets no input, so all of
    // this movement comes from the platform.
    EXPECT_NEAR(s.position().x - start.x, 2.0f, 0.1f);
    EXPECT_NEAR(s.position().y, start.y, 0.02f);
    EXPECT_EQ(s.motor().movingPlatform.activePlatform.get(), &s.w.object("Platform"));
    EXPECT_NEAR(s.motor().movingPlatform.platformVelocity.x, 2.0f, 0.01f);
}

TEST(CharacterMotor, TurnsWithASpinningPlatform) {
    MotorScene s(platformScene(R"({"spin": 45})"));
    s.w.step(20);
    const float startYaw = s.body().eulerAngles().y;
    s.w.step(50);
    // One second at 45° per second. deltaAngle compares the yaws across the wrap at 360°, and
    // since the player stands on the axis its position must not change.
    EXPECT_NEAR(deltaAngle(startYaw, s.body().eulerAngles().y), 45.0f, 2.0f);
    EXPECT_NEAR(s.position().x, 0.0f, 0.05f);
    EXPECT_NEAR(s.position().z, 0.0f, 0.05f);
}

TEST(CharacterMotor, PlatformVelocityOnTakeOffFollowsTheTransferMode) {
    struct Case {
        const char* mode;
        float minDrift, maxDrift;  // x travelled in 0.4 s of the jump; the platform makes 0.8
    };
    const Case cases[] = {
        {"None", -0.05f, 0.05f},
        {"InitTransfer", 0.04f, 0.3f},  // added once, then air acceleration takes it away
        {"PermaTransfer", 0.7f, 0.9f},
        {"PermaLocked", 0.7f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MotorScene s(
            platformScene(R"({"velocity": [2, 0, 0]})",
                          std::string(R"({"movingPlatform": {"movementTransfer": ")") + c.mode + "\"}}"));
        s.w.step(40);
        ASSERT_TRUE(s.motor().grounded);
        s.motor().inputJump = true;
        s.w.step();
        s.motor().inputJump = false;
        ASSERT_FALSE(s.motor().grounded);
        const float x0 = s.position().x;
        // The jump lasts about 2 × √20 / 10 ≈ 0.89 s, so the player is still in the air after
        // these 0.4 s. With InitTransfer the 2 units/s shrink by 20 × 0.02 = 0.4 per tick and are
        // gone after about five.
        s.w.step(20);
        ASSERT_FALSE(s.motor().grounded);
        const float drift = s.position().x - x0;
        EXPECT_GE(drift, c.minDrift);
        EXPECT_LE(drift, c.maxDrift);
    }
}

TEST(CharacterMotor, WalkingOffALedgeFallsWithoutThePushDownAndLandsBelow) {
    MotorScene s({box("Ledge", {0, -0.5f, 0}, {4, 1, 4}), ground(-3), player({0, 1.2f, 0})});
    s.settle();
    const float standing = s.position().y;
    s.motor().inputMoveDirection = vec3::right;
    float heightBefore = standing, heightAtFall = standing;
    // Stops at the step that reports the fall, so the two heights lie directly before and after
    // it.
    for (int i = 0; i < 100 && s.listener().falls == 0; ++i) {
        heightBefore = s.position().y;
        s.w.step();
        heightAtFall = s.position().y;
    }
    ASSERT_EQ(s.listener().falls, 1);
    // The step's push down (at least the 0.3 step offset) was taken back.
    EXPECT_GT(heightAtFall, heightBefore - 0.05f);
    EXPECT_FALSE(s.motor().grounded);
    EXPECT_EQ(s.listener().lands, 0);

    for (int i = 0; i < 100 && s.listener().lands == 0; ++i) s.w.step();
    EXPECT_EQ(s.listener().lands, 1);
    EXPECT_TRUE(s.motor().grounded);
    // The ledge's top is at -0.5 + 0.5 = 0 and the lower ground's at -3, hence a drop of exactly
    // 3.
    EXPECT_NEAR(s.position().y, standing - 3, 0.05f);
}

TEST(CharacterMotor, SetVelocityLeavesTheGroundAndExpectsAReceiver) {
    MotorScene s;
    s.settle();
    s.w.object("Player").sendMessage(CharacterMotor::kSetVelocity, Value(Vec3{0, 5, 0}));
    // No step lies between the message and this check, so the motor must leave the ground inside
    // the message itself.
    EXPECT_FALSE(s.motor().grounded);
    EXPECT_EQ(s.listener().externals, 1);
    EXPECT_FALSE(s.w.logged("has no receiver"));
    // In 0.2 s, 5 units/s upwards against gravity 10 gains about 0.8, from 1.08 to roughly 1.9.
    s.w.step(10);
    EXPECT_GT(s.position().y, 1.5f);

    // Without a listener on the object the message is reported.
    TestWorld bare;
    bare.load(scene({ground(), R"({"name": "P", "position": [0, 1.2, 0], "components": [
        {"type": "CharacterController"}, {"type": "CharacterMotor"}]})"}));
    bare.component<CharacterMotor>("P").SetVelocity({1, 0, 0});
    EXPECT_TRUE(bare.logged("SendMessage OnExternalVelocity has no receiver!"));
}

TEST(CharacterMotor, RecordsLoadFromLevelDataAndRuntimeStateIsRefused) {
    MotorScene s(R"({"canControl": false, "useFixedUpdate": false,
                     "jumping": {"baseHeight": 2, "steepPerpAmount": 0.25},
                     "sliding": {"slidingSpeed": 7},
                     "movingPlatform": {"enabled": false, "movementTransfer": 1}})");
    const CharacterMotor& m = s.motor();
    EXPECT_FALSE(m.canControl);
    EXPECT_FALSE(m.useFixedUpdate);
    EXPECT_FLOAT_EQ(m.jumping.baseHeight, 2);
    // The level names only some fields of this record; those left out keep their defaults.
    EXPECT_FLOAT_EQ(m.jumping.extraHeight, 4.1f);
    EXPECT_FLOAT_EQ(m.jumping.steepPerpAmount, 0.25f);
    EXPECT_FLOAT_EQ(m.sliding.slidingSpeed, 7);
    EXPECT_FALSE(m.movingPlatform.enabled);
    // The mode loads from its number here, while the platform test above gives it by name.
    EXPECT_EQ(m.movingPlatform.movementTransfer, MovementTransferOnJump::InitTransfer);
    EXPECT_EQ(m.movement.lastHitPoint.x, std::numeric_limits<float>::infinity());

    TestWorld w;
    try {
        w.load(scene({player({0, 1, 0}, R"({"grounded": false, "jumping": {"jumping": true}})")}));
        FAIL() << "runtime state was accepted as level data";
    } catch (const LevelDataError& e) {
        // Both forbidden fields must be reported together, so loading may not stop at the first
        // error.
        ASSERT_EQ(e.errors().size(), 2u);
        EXPECT_NE(e.errors()[0].find("grounded"), std::string::npos);
        EXPECT_NE(e.errors()[1].find("jumping"), std::string::npos);
    }
}

TEST(CharacterMotor, StepsInTheFrameTickWhenAsked) {
    MotorScene s(R"({"useFixedUpdate": false})");
    // A frame time other than 0.02 s shows which tick drives the motor: one step at 0.05 s gives
    // 1.5 units/s, where a 0.02 s tick would give 0.6.
    s.w.setDt(0.05f);
    s.settle();
    s.motor().inputMoveDirection = vec3::forward;
    s.w.step();
    EXPECT_NEAR(s.horizontalSpeed(), 30 * 0.05f, 0.01f);

    // A paused frame moves nothing and keeps the velocity intact.
    s.w->setTimeScale(0);
    const Vec3 before = s.position();
    s.w.step(3);
    EXPECT_EQ(s.position(), before);
    EXPECT_NEAR(s.horizontalSpeed(), 30 * 0.05f, 0.01f);
    // A paused frame has zero length, and dividing a movement by it would turn the velocity into
    // NaN.
    EXPECT_FALSE(std::isnan(s.motor().movement.velocity.y));
}

}  // namespace
}  // namespace wf
