// RotateObject and UpDownObject: constant spin about the local axes, and legs back and forth.

#include "props/RotateObject.h"
#include "props/UpDownObject.h"
#include "tests/support/Near.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wf {
namespace {

TEST(RotateObject, DefaultsSpinFiveDegreesASecondAboutLocalY) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Coin", "components": [{"type": "RotateObject"}]}]})");
    const RotateObject& r = w.component<RotateObject>("Coin");
    EXPECT_EQ((Vec3{r.rotateX, r.rotateY, r.rotateZ}), (Vec3{0, 5, 0}));
    w.stepSeconds(1);
    EXPECT_TRUE(test::near(w.object("Coin").transform().eulerAngles(), {0, 5, 0}, 1e-3f));
}

// The windmill is rolled by 90 degrees, so its local y axis lies level along the world x axis. A
// turn about local y leaves that axis where it is, while a turn about world y would swing it
// round, and the check on up tells the two apart.
TEST(RotateObject, SpinsAboutItsOwnAxesNotTheWorlds) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Windmill", "rotation": [0, 0, 90],
        "components": [{"type": "RotateObject", "fields": {"rotateY": 90}}]}]})");
    Transform& t = w.object("Windmill").transform();
    const Vec3 up = t.up(), forward = t.forward();
    w.stepSeconds(1);
    EXPECT_TRUE(test::near(t.up(), up)) << "the local y axis it turns about stays put";
    EXPECT_NEAR(glm::dot(t.forward(), forward), 0, 1e-3f) << "a quarter turn in one second";
}

TEST(UpDownObject, TravelsOneLegOfAboutDurationThenComesBack) {
    TestWorld w;  // 0.02 s frames
    w.load(R"({"objects": [{"name": "Platform", "components": [{"type": "UpDownObject"}]}]})");
    const UpDownObject& m = w.component<UpDownObject>("Platform");
    EXPECT_EQ((Vec3{m.moveX, m.moveY, m.moveZ}), (Vec3{0, 5, 0}));
    EXPECT_EQ(m.duration, 1);
    EXPECT_EQ(m.wait, 0);
    float highest = 0;
    int turnedAt = 0;
    // Steps until moveY changes sign, which is how a turn shows. The limit of 120 frames is more
    // than two legs, and turnedAt stays 0 if no turn comes, so the first ASSERT fails.
    for (int frame = 1; frame <= 120 && !turnedAt; ++frame) {
        w.step();
        highest = std::max(highest, w.object("Platform").transform().position().y);
        if (m.moveY < 0) turnedAt = frame;
    }
    // A second of 0.02 s frames, plus the frame in which the turn is seen.
    ASSERT_GE(turnedAt, 51);
    ASSERT_LE(turnedAt, 52);
    EXPECT_EQ(m.wait, 0);
    // The frame that turns still moves up first, so the peak is 0.1 for each frame so far: 5.1 for
    // a turn at frame 51.
    EXPECT_NEAR(highest, 5 * 0.02f * turnedAt, 1e-3f);
    w.step(turnedAt);
    EXPECT_NEAR(w.object("Platform").transform().position().y, 0, 0.11f) << "back where it began";
    EXPECT_GT(m.moveY, 0) << "and on its way up again";
}

TEST(UpDownObject, ADurationOfZeroTurnsEveryFrameSoThePropOnlyJitters) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Pickup", "position": [0, 1, 0],
        "components": [{"type": "UpDownObject", "fields": {"duration": 0}}]}]})");
    // A frame moves the prop by 5 * 0.02 = 0.1 and then flips the direction, so odd frames end at
    // 1.1 and even ones at the starting height of 1.
    for (int frame = 1; frame <= 10; ++frame) {
        w.step();
        EXPECT_NEAR(w.object("Pickup").transform().position().y, frame % 2 ? 1.1f : 1.0f, 1e-5f) << frame;
    }
}

TEST(UpDownObject, MovesAlongItsOwnAxes) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Boat", "rotation": [0, 90, 0],
        "components": [{"type": "UpDownObject", "fields": {"moveX": 2, "moveY": 0}}]}]})");
    const Transform& t = w.object("Boat").transform();
    w.step();
    // One 0.02 s frame at speed 2 covers 0.04. After the yaw of 90 degrees that ends at (0, 0,
    // -0.04); a move along world x would end at (0.04, 0, 0).
    EXPECT_TRUE(test::near(t.position(), t.right() * (2 * 0.02f)));
    EXPECT_TRUE(test::near(t.right(), {0, 0, -1})) << "its x axis points along world -z";
}

}  // namespace
}  // namespace wf
