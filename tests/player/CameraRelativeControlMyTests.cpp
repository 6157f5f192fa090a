/*
 * Exercises the touch player controller frame by frame: a joystick drag or a field is set, the
 * world is stepped, and the body, animator, motor and buttons are read back. A drag of 100 pixels
 * gives a joystick value of 1, and a frame lasts 0.02 s. Many checks depend on the order within a
 * tick. The direction flags and the speed smoothing come before the turn, the turn comes before
 * the ground probe, and the buttons react to the probe's water result one tick later.
 */
#include "engine/controls/Joystick.h"
#include "engine/ui/Button.h"
#include "player/CameraRelativeControlMy.h"
#include "tests/support/OnFootPlayer.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace test;

TEST(CameraRelativeControlMy, TurnsOnlyOutsideTheDeadZoneAtAFixedRate) {
    struct Case {
        float x;            // drag X in pixels
        float degreesPerS;  // expected turn rate
    };
    // The dead zone includes its edge: 40 pixels do nothing, while 41 turn at 0.41 × 50 = 20.5° a
    // second. The value is not rescaled beyond the edge, so the rate jumps there instead of
    // starting from 0.
    const Case cases[] = {{0, 0}, {40, 0}, {-40, 0}, {41, 0.41f * 50}, {-50, -0.5f * 50}, {100, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TouchPlayerScene s;
        s.w.step(5);
        const float yaw0 = s.body().eulerAngles().y;
        s.drag(c.x, 0);
        s.w.step(50);
        // 50 frames are one second, so the yaw difference equals the rate. deltaAngle keeps the
        // sign when a left turn wraps below 0.
        EXPECT_NEAR(deltaAngle(yaw0, s.body().eulerAngles().y), c.degreesPerS, 0.01f);
        // Only the yaw changes: the pivot turns about the world vertical.
        EXPECT_NEAR(deltaAngle(0, s.body().eulerAngles().x), 0, 1e-3f);
        EXPECT_NEAR(deltaAngle(0, s.body().eulerAngles().z), 0, 1e-3f);
    }
}

TEST(CameraRelativeControlMy, ForwardAndBackNeedMoreThanAFiftiethOfTravel) {
    struct Case {
        float y;
        bool forward, back;
    };
    // 5 and 6 pixels lie on either side of the threshold, in both directions.
    for (const Case c :
         {Case{5, false, false}, Case{6, true, false}, Case{-5, false, false}, Case{-6, false, true}}) {
        SCOPED_TRACE(c.y);
        TouchPlayerScene s;
        s.drag(0, c.y);
        s.w.step();
        EXPECT_EQ(s.control().Forward, c.forward);
        EXPECT_EQ(s.control().Back, c.back);
    }
}

TEST(CameraRelativeControlMy, MovementSpeedIsTheSmoothedNegatedJoystickValue) {
    TouchPlayerScene s;
    s.drag(0, 100);
    s.w.step();
    // A frame covers 3 × 0.02 = 6 % of the way from the current value to the target, so the first
    // one goes from 0 to -0.06. After 21 frames the value is about -0.73.
    EXPECT_NEAR(s.control().LocoLerp, -1 * 3 * 0.02f, 1e-6f);
    s.w.step(20);
    const float forward = s.control().LocoLerp;
    EXPECT_LT(forward, -0.5f);
    EXPECT_FLOAT_EQ(s.animator().getFloat("MovementSpeed"), forward);

    // At rest the value decays by (1 − 3 × frame time) per frame.
    s.drag(0, 0);
    s.w.step();
    EXPECT_NEAR(s.control().LocoLerp, forward * (1 - 3 * 0.02f), 1e-6f);

    s.drag(0, -100);
    s.w.step(60);
    EXPECT_GT(s.animator().getFloat("MovementSpeed"), 0.5f);
}

TEST(CameraRelativeControlMy, EveryLandingOpensTheAfterLandingWindow) {
    TouchPlayerScene s;
    // Starting on the ground counts as a landing.
    s.w.step();
    EXPECT_TRUE(s.control().grounded);
    EXPECT_TRUE(s.control().freez2);
    // Nine frames after the start, 0.18 s, the window is still open, and after twelve, 0.24 s, it
    // has closed.
    s.w.step(8);
    EXPECT_TRUE(s.control().freez2);
    s.w.step(3);
    EXPECT_FALSE(s.control().freez2);
    EXPECT_FALSE(s.animator().getBool("Jump"));

    s.motor().inputJump = true;
    s.w.step();
    s.motor().inputJump = false;
    bool airborne = false;
    // Stops at the first grounded frame after the player has been in the air. The limit of 100
    // frames ends the loop if the jump or the landing never comes.
    for (int i = 0; i < 100 && !(airborne && s.control().grounded); ++i) {
        s.w.step();
        if (!s.control().grounded) {
            airborne = true;
            EXPECT_FALSE(s.control().freez2);
            EXPECT_FLOAT_EQ(s.control()._audioTimeout, 0);
        }
    }
    // Without this a jump that never left the ground would skip the checks in the loop unnoticed.
    ASSERT_TRUE(airborne);
    EXPECT_TRUE(s.animator().getBool("Jump"));  // from the tick before the landing
    EXPECT_TRUE(s.control().freez2);
    // At most one frame has been counted, so the landing restarted the timer.
    EXPECT_LT(s.control().tiiimer, 0.021f);
    s.w.step();
    EXPECT_FALSE(s.animator().getBool("Jump"));
}

TEST(CameraRelativeControlMy, TheJumpInputIsLetGoAfterHalfASecond) {
    TouchPlayerScene s;
    s.w.step(5);
    s.motor().inputJump = true;
    // 24 frames are 0.48 s and 26 are 0.52 s, so the two checks enclose the half second.
    s.w.step(24);
    EXPECT_TRUE(s.motor().inputJump);
    s.w.step(2);
    EXPECT_FALSE(s.motor().inputJump);
    EXPECT_FLOAT_EQ(s.control().jumptimeout, 0);
}

TEST(CameraRelativeControlMy, WaterSetsTheSwimStateAndHidesTheButtons) {
    // Water for x < 0, grass for x > 0.
    TouchPlayerOptions o;
    // The two grounds meet at x = 0 with their tops at y = 0, so changing the sign of x is enough
    // to switch between water and land.
    o.start = {-10, 1.2f, 0};
    o.grounds = {box("Water", {-50, -0.5f, 0}, {100, 1, 100}, R"("material": "materials/water.json")"),
                 box("Land", {50, -0.5f, 0}, {100, 1, 100}, R"("material": "materials/grass.json")")};
    TouchPlayerScene s(o);
    auto& jump = s.w.component<Button>("JumpButton");
    auto& attack = s.w.component<Button>("AttackButton");
    // `shown` needs all four parts on and `hidden` all four off. They are not opposites: a button
    // switched off without its graphic satisfies neither.
    auto shown = [&] {
        return jump.enabled() && jump.targetGraphic->enabled() && attack.enabled() &&
               attack.targetGraphic->enabled();
    };
    auto hidden = [&] {
        return !jump.enabled() && !jump.targetGraphic->enabled() && !attack.enabled() &&
               !attack.targetGraphic->enabled();
    };

    s.w.step();
    EXPECT_TRUE(s.control().swim);
    EXPECT_TRUE(shown());  // the buttons follow in the next tick
    s.w.step();
    EXPECT_TRUE(hidden());
    // At rest in the water the idle parameter is set and Swim is not. Swim needs the joystick to
    // be moved, and backward counts as well.
    EXPECT_FALSE(s.animator().getBool("Swim"));
    EXPECT_TRUE(s.animator().getBool("SwimmingIdle"));

    s.drag(0, -60);  // swimming backward
    s.w.step();
    EXPECT_TRUE(s.animator().getBool("Swim"));

    // On land the swim parameters clear in the same tick, the buttons come back in the next.
    s.body().setPosition({10, 1.2f, 0});
    s.w.step();
    EXPECT_FALSE(s.control().swim);
    EXPECT_FALSE(s.animator().getBool("Swim"));
    EXPECT_FALSE(s.animator().getBool("SwimmingIdle"));
    EXPECT_TRUE(hidden());
    s.w.step();
    EXPECT_TRUE(shown());

    // While frozen the buttons and parameters keep their state, even back in the water.
    s.control().freez = true;
    s.body().setPosition({-10, 1.2f, 0});
    s.w.step(3);
    // The ground probe still runs while frozen, so `swim` follows the water although the buttons
    // and animator do not.
    EXPECT_TRUE(s.control().swim);
    EXPECT_TRUE(shown());
    EXPECT_FALSE(s.animator().getBool("Swim"));
}

TEST(CameraRelativeControlMy, SwimIsKeptWhileNoGroundIsFound) {
    TouchPlayerOptions o;
    o.grounds = {ground(0, R"("material": "materials/water.json")")};
    TouchPlayerScene s(o);
    s.w.step(3);
    ASSERT_TRUE(s.control().swim);
    // Thrown upward, the player is off the ground after 0.2 s. With no ground to judge by, the
    // last known state has to remain.
    s.motor().SetVelocity({0, 6, 0});
    s.w.step(10);
    EXPECT_FALSE(s.control().grounded);
    EXPECT_TRUE(s.control().swim);
}

TEST(CameraRelativeControlMy, AMeleeDashMovesThePlayerAlongItsFacing) {
    TouchPlayerScene s(TouchPlayerOptions{.controllerFields = R"("attackSTR": 6)"});
    s.body().setEulerAngles({0, 90, 0});
    s.w.step(20);
    const Vec3 start = s.body().position();
    // Set directly, without an attack, to test the movement alone. At yaw 90 the player faces +x,
    // so 10 frames at 6 units a second give 1.2 on x. The 5 frames after clearing the flag show
    // that the movement stops with it.
    s.control().meleefwd = true;
    s.w.step(10);  // the 0.2 s of a dash
    s.control().meleefwd = false;
    s.w.step(5);
    const Vec3 moved = s.body().position() - start;
    EXPECT_NEAR(moved.x, 6 * 0.2f, 0.02f);
    EXPECT_NEAR(moved.z, 0, 0.02f);
    EXPECT_NEAR(moved.y, 0, 0.02f);
}

TEST(CameraRelativeControlMy, APlayerSpawnPlacesThePlayerAtStart) {
    // The same scene without a spawn object is the baseline: the player stays at x = 0.
    TouchPlayerScene without;
    without.w.step();
    EXPECT_NEAR(without.body().position().x, 0, 1e-4f);

    TouchPlayerOptions o;
    o.more = {R"({"name": "PlayerSpawn", "position": [7, 3, -4], "rotation": [0, 90, 0]})"};
    TouchPlayerScene with(o);
    with.w.step();
    // Height is left out of the check, as the spawn lies at y = 3 and only the horizontal place is
    // of interest here.
    EXPECT_NEAR(with.body().position().x, 7, 1e-3f);
    EXPECT_NEAR(with.body().position().z, -4, 1e-3f);
    EXPECT_NEAR(with.body().eulerAngles().y, 0, 1e-3f);  // the rotation stays
    EXPECT_EQ(with.control().motor.get(), &with.motor());
}

TEST(CameraRelativeControlMy, OnEndGameSwitchesOffTheJoystickAndStopsForGood) {
    TouchPlayerScene s;
    s.w.step(5);
    // Sent as a message to the object, the way other components would reach the controller, rather
    // than called directly.
    s.w.object("Player").sendMessage(CameraRelativeControlMy::kOnEndGame);
    EXPECT_FALSE(s.w.object("Stick").activeSelf());
    EXPECT_FALSE(s.control().enabled());

    const float yaw = s.body().eulerAngles().y;
    s.drag(100, 0);
    s.w.step(20);
    EXPECT_FLOAT_EQ(s.body().eulerAngles().y, yaw);
    EXPECT_FLOAT_EQ(s.control().JoystickPosX, 1);  // messages still arrive; nothing acts on them
}

TEST(CameraRelativeControlMy, AMissingReferenceStopsTheFrameTickAtTheStepThatNeedsIt) {
    TouchPlayerScene s(TouchPlayerOptions{.controllerFields = R"("cameraPivot": null)"});
    s.drag(100, 100);
    s.w.step(10);
    // One report for each of the ten frames: the failure ends the tick but does not disable the
    // component, which tries again in the next frame.
    EXPECT_EQ(s.w.logCount("CameraRelativeControlMy.update"), 10);
    EXPECT_TRUE(s.w.logged("field 'cameraPivot' is not set"));
    // Steps before the turn ran; the probe after it never did.
    EXPECT_TRUE(s.control().Forward);
    EXPECT_LT(s.control().LocoLerp, 0);
    EXPECT_FALSE(s.control().grounded);
    EXPECT_FALSE(s.control().freez2);
}

TEST(CameraRelativeControlMy, LevelDataWithTheAttackFieldsLoads) {
    TouchPlayerScene defaults;
    EXPECT_EQ(defaults.control().attackAudioClip.size(), 3u);
    EXPECT_EQ(defaults.control().Arrows, 5);
    EXPECT_FLOAT_EQ(defaults.control().attackSpeed, 0.15f);

    // Null references must load as unset, and a list of nulls keeps its length, so two empty clips
    // still make two entries.
    TouchPlayerScene s(TouchPlayerOptions{.controllerFields = R"("attackSTR": 8, "attackPrefab": null,
        "attackPoint": "Player", "Luchnik": true, "Arrows": 2, "ArrowsIndificator": null, "NotArrowsText": null,
        "DurationArrowsText": 0.5, "attackAudioClip": [null, null], "attackSpeed": 0.3, "ShootDelay": 0.1)"});
    const auto& c = s.control();
    EXPECT_EQ(c.attackSTR, 8);
    EXPECT_TRUE(c.Luchnik);
    EXPECT_EQ(c.Arrows, 2);
    EXPECT_EQ(c.attackPoint.get(), &s.w.object("Player"));
    EXPECT_EQ(c.attackAudioClip.size(), 2u);
    EXPECT_FLOAT_EQ(c.ShootDelay, 0.1f);
}

}  // namespace
}  // namespace wf
