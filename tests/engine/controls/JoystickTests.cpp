/*
 * Drives a joystick with simulated touches and checks the position it reports, whether a finger
 * holds it and where its texture sits. A test loads the scene text into a TestWorld, sends touches
 * through Finger, then steps the world so that the joystick can take them in before the results
 * are read. The effect of the Disable operation is checked at once, with no step between.
 */
#include "engine/controls/Joystick.h"

#include "engine/input/InputModule.h"
#include "engine/ui/GUITexture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// A 100 x 100 knob with its lower-left corner at (100, 100), in touch coordinates
// (origin bottom-left): centre (150, 150).
std::string joystickScene(const std::string& fields = "{}") {
    return R"({"objects": [{"name": "Stick", "components": [
        {"type": "GUITexture", "fields": {"pixelInset": [100, 100, 100, 100]}},
        {"type": "Joystick", "fields": )" +
           fields + "}]}]}";
}

struct Finger {
    TestWorld& w;
    int id;
    void down(Vec2 p) { inputOf(w.world()).beginTouch(id, p); }
    void move(Vec2 p) { inputOf(w.world()).moveTouch(id, p); }
    void up(Vec2 p) { inputOf(w.world()).endTouch(id, p); }
};

TEST(Joystick, PositionFollowsTheHoldingFingerWithinPlusMinusOne) {
    TestWorld w;
    w.load(joystickScene());
    const Joystick& j = w.component<Joystick>("Stick");
    Finger f{w, 0};
    f.down({150, 150});
    w.step();
    EXPECT_TRUE(j.isFingerDown());
    EXPECT_EQ(j.position, (Vec2{0, 0}));
    // Half the knob's size, 50 pixels, is full travel: (175, 125) is (25, -25) from the centre, so
    // (0.5, -0.5). (250, 150) gives 2 on x and is clamped to 1. The axes clamp separately, so a
    // far corner reads (1, 1) and not a unit vector.
    const std::pair<Vec2, Vec2> moves[] = {
        {{175, 125}, {0.5f, -0.5f}},
        {{250, 150}, {1, 0}},
        {{1000, 1000}, {1, 1}},
        {{0, 0}, {-1, -1}},
    };
    for (const auto& [to, expected] : moves) {
        f.move(to);
        w.step();
        EXPECT_EQ(j.position, expected) << to.x << ", " << to.y;
    }
    // The last position was (-1, -1), so the inset is 100 - 50 = 50 on both axes.
    EXPECT_EQ(w.component<GUITexture>("Stick").pixelInset, (Rect{50, 50, 100, 100}))
        << "the knob moved with it";
    f.up({0, 0});
    w.step();
    EXPECT_FALSE(j.isFingerDown());
    EXPECT_EQ(j.position, (Vec2{0, 0}));
    EXPECT_EQ(w.component<GUITexture>("Stick").pixelInset, (Rect{100, 100, 100, 100}));
}

TEST(Joystick, IgnoresTouchesOffTheKnob) {
    TestWorld w;
    w.load(joystickScene());
    Finger f{w, 0};
    f.down({300, 300});
    w.step(2);
    EXPECT_FALSE(w.component<Joystick>("Stick").isFingerDown());
    EXPECT_EQ(w.component<Joystick>("Stick").position, (Vec2{0, 0}));
}

TEST(Joystick, DeadZoneAndNormalize) {
    TestWorld w;
    w.load(joystickScene(R"({"deadZone": [0.2, 0.2], "normalize": true})"));
    Finger f{w, 0};
    f.down({150, 150});
    w.step();
    f.move({175, 155});  // raw (0.5, 0.1)
    w.step();
    // (0.5 - 0.2) / (1 - 0.2) = 0.375: what lies beyond the dead zone is stretched back to 0..1.
    // The raw y of 0.1 is inside the zone and reads exactly 0.
    EXPECT_NEAR(w.component<Joystick>("Stick").position.x, 0.375f, 1e-6);
    EXPECT_EQ(w.component<Joystick>("Stick").position.y, 0);
}

TEST(Joystick, DisableLetsGoAndSwitchesItOff) {
    TestWorld w;
    w.load(joystickScene());
    Finger f{w, 0};
    f.down({150, 150});
    w.step();
    f.move({200, 200});
    w.step();
    ASSERT_EQ(w.component<Joystick>("Stick").position, (Vec2{1, 1}));
    w->callOperation(w.component<Joystick>("Stick"), "Disable");
    EXPECT_FALSE(w.object("Stick").activeSelf());
    EXPECT_EQ(w.component<Joystick>("Stick").position, (Vec2{0, 0}));
    EXPECT_FALSE(w.component<Joystick>("Stick").isFingerDown());
    // The finger was not lifted; stepping on must not bring its drag back.
    w.step(2);
    EXPECT_EQ(w.component<Joystick>("Stick").position, (Vec2{0, 0}));
}

TEST(Joystick, OneFingerDrivesOneJoystick) {
    TestWorld w;
    w.load(joystickScene());
    GameObject& second = w->instantiate(w.object("Stick"));
    second.setName("Stick2");
    Finger f{w, 4};
    f.down({150, 150});
    w.step();
    f.move({190, 150});
    w.step();
    // The copy lies exactly over the first knob, so both could claim finger 4. Adding the two
    // bools counts the holders without fixing which stick wins.
    const int held =
        w.component<Joystick>("Stick").isFingerDown() + w.component<Joystick>("Stick2").isFingerDown();
    EXPECT_EQ(held, 1);
    Finger g{w, 5};
    // Finger 4 took its knob 40 to the right, to x 140..240, so this point lies on both knobs and
    // the new finger must go to the free one.
    g.down({150, 150});  // the other knob still rests there
    w.step();
    EXPECT_TRUE(w.component<Joystick>("Stick").isFingerDown());
    EXPECT_TRUE(w.component<Joystick>("Stick2").isFingerDown());
}

TEST(Joystick, NeedsAGuiTexture) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Stick", "components": [{"type": "Joystick"}]}]})");
    w.step();
    EXPECT_TRUE(w.logged("Joystick on 'Stick' needs a GUITexture"));
}

}  // namespace
}  // namespace wf
