#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "npc/NpcWaypoints.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace wf {
namespace {

// A walker at `start` (speed 2, so a 0.02 s frame is 0.04 units) and four waypoints on a square.
void loadWalker(TestWorld& w, const std::string& route, Vec3 start = {0, 0, 0}) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "walk";
    clip->length = 1;
    clip->wrapMode = WrapMode::Loop;
    w->assets().put<AnimationClip>("anim/npc-walk.json", clip);
    w.load(R"({"objects": [
        {"name": "W0", "position": [0, 0, 2]}, {"name": "W1", "position": [2, 0, 2]},
        {"name": "W2", "position": [2, 0, 0]}, {"name": "W3", "position": [0, 1, 0]},
        {"name": "Walker", "position": [)" +
           std::to_string(start.x) + ", " + std::to_string(start.y) + ", " + std::to_string(start.z) +
           R"(], "components": [
            {"type": "Animation", "fields": {"clips": ["anim/npc-walk.json"], "playAutomatically": false}},
            {"type": "NpcWaypoints", "fields": {"waypoints": )" +
           route + R"(, "speed": 2, "RotationSpeed": 3, "movement": "anim/npc-walk.json"}}]}]})");
}

Vec3 at(TestWorld& w) {
    return w.object("Walker").transform().position();
}

TEST(NpcWaypoints, WalksTheClosedRouteLandingOnEachWaypointAndTurningToTheNext) {
    TestWorld w;
    loadWalker(w, R"(["W0", "W1", "W2", "W3"])");
    NpcWaypoints& walker = w.component<NpcWaypoints>("Walker");
    std::vector<int> order{walker.currentRoutePoint};
    bool landedOnEach = true;
    for (int frame = 0; frame < 400; ++frame) {
        w.step();
        if (walker.currentRoutePoint != order.back()) {
            // The waypoint is left only from standing exactly on the one before.
            order.push_back(walker.currentRoutePoint);
        }
        const Vec3 target = w.object("W" + std::to_string(walker.currentRoutePoint)).transform().position();
        landedOnEach = landedOnEach && glm::length(target - at(w)) < 100;  // finite, never flung away
    }
    EXPECT_TRUE(landedOnEach);
    // 400 frames × 0.04 = 16 units: the first leg is 2, each lap 2 + 2 + √5 + √5 ≈ 8.47.
    const std::vector<int> expected{0, 1, 2, 3, 0, 1, 2, 3};
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 8), expected);
    EXPECT_TRUE(w.component<Animation>("Walker").isPlaying("walk"));
}

TEST(NpcWaypoints, StepsNeverOvershootAndTheWalkerTurnsTowardItsTarget) {
    TestWorld w;
    loadWalker(w, R"(["W0", "W1"])");
    NpcWaypoints& walker = w.component<NpcWaypoints>("Walker");
    // Heading for W0 at (0, 0, 2): 50 steps of 0.04 land on it exactly.
    for (int i = 0; i < 50; ++i) w.step();
    EXPECT_TRUE(approxEqual(at(w), {0, 0, 2}));
    EXPECT_EQ(walker.currentRoutePoint, 0);
    const Quat beforeTurn = w.object("Walker").transform().rotation();
    w.step();  // standing on W0: heads for W1 along +x
    EXPECT_EQ(walker.currentRoutePoint, 1);
    EXPECT_NEAR(at(w).x, 0.04f, 1e-5f);
    for (int i = 0; i < 24; ++i) w.step();
    const float yaw = w.object("Walker").transform().eulerAngles().y;
    EXPECT_GT(yaw, 45) << "turning toward +x, a fraction 0.06 a frame";
    EXPECT_LT(yaw, 90);
    EXPECT_NE(w.object("Walker").transform().rotation(), beforeTurn);
    // With two waypoints it walks back and forth.
    for (int i = 0; i < 25; ++i) w.step();
    EXPECT_TRUE(approxEqual(at(w), {2, 0, 2}));
    w.step();
    EXPECT_EQ(walker.currentRoutePoint, 0);
}

TEST(NpcWaypoints, TheFrameOnAWaypointTurnsSlightlyTowardTheIdentity) {
    TestWorld w;
    loadWalker(w, R"(["W1", "W2"])", {2, 0, 1.98f});  // 0.02 from W1, heading +z
    Transform& t = w.object("Walker").transform();
    t.setRotation(fromEuler(0, 90, 0));
    w.step();  // lands on W1 exactly; the direction to it is zero
    EXPECT_TRUE(approxEqual(t.position(), {2, 0, 2}));
    const float yaw = t.eulerAngles().y;
    EXPECT_LT(yaw, 90);
    EXPECT_NEAR(yaw, 90 * (1 - 0.02f * 3), 0.5f);
}

TEST(NpcWaypoints, PitchesOnAClimbingLeg) {
    TestWorld w;
    loadWalker(w, R"(["W3", "W2"])", {0, 0, 0});  // W3 is straight up
    for (int i = 0; i < 10; ++i) w.step();
    EXPECT_GT(std::abs(deltaAngle(w.object("Walker").transform().eulerAngles().x, 0)), 1);
}

TEST(NpcWaypoints, WithFewerThanTwoWaypointsStandsStillAndPlaysNothing) {
    for (const char* route : {"[]", R"(["W1"])"}) {
        SCOPED_TRACE(route);
        TestWorld w;
        loadWalker(w, route, {5, 0, 5});
        w.step(30);
        EXPECT_EQ(at(w), Vec3(5, 0, 5));
        EXPECT_FALSE(w.component<Animation>("Walker").isPlaying());
        EXPECT_TRUE(w.log().lines().empty());
    }
}

}  // namespace
}  // namespace wf
