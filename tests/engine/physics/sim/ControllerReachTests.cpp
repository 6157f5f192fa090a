// A controller move sweeps against what it gathered for the box it can reach: these check that
// nothing it should meet is left out of that box, and that nothing is kept from one move to the
// next.

#include "tests/engine/physics/sim/PhysicsScene.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace wf::test {

namespace {

constexpr float kDefaultSkin = 0.08f;
constexpr float kAxisToWall = 0.5f + kDefaultSkin;  // how far walls stay from the capsule axis

}  // namespace

TEST(ControllerReach, ASlideDownSteepGroundMeetsAWallFarOutsideTheFall) {
    PhysicsScene s;
    s.ramp(60, 2, 20);  // too steep to stand on: a fall onto it slides down towards −z
    const float wallFace = 4 - kAxisToWall - 0.3f;
    s.box({0, 3, wallFace - 0.1f}, {10, 10, 0.2f});
    ControllerHandle cc = s.controller({0, 4.6f, 4});
    cc.move({0, -3, 0});
    EXPECT_LT(cc.position().z, 4 - 0.1f) << "did not slide";
    EXPECT_GE(cc.position().z - wallFace, kAxisToWall - 2e-3f) << "slid into the wall";
}

TEST(ControllerReach, CollidersMovedAddedOrRemovedBetweenMovesCount) {
    PhysicsScene s;
    s.floor();
    Walker w{s.controller({0, 0, 0})};
    for (int i = 0; i < 5; ++i) w.frame({0, 0, 3});
    Pose p;
    p.position = {0, 1, 2.1f};
    ColliderId wall = s.world.createCollider(ColliderDesc::box({4, 2, 0.2f}), p);
    for (int i = 0; i < 50; ++i) w.frame({0, 0, 3});
    EXPECT_NEAR(w.cc.position().z, 2 - kAxisToWall, 2e-3f);

    p.position.z = 4.1f;
    s.world.setPose(wall, p);
    for (int i = 0; i < 50; ++i) w.frame({0, 0, 3});
    EXPECT_NEAR(w.cc.position().z, 4 - kAxisToWall, 2e-3f);

    s.world.destroyCollider(wall);
    for (int i = 0; i < 10; ++i) w.frame({0, 0, 3});
    EXPECT_GT(w.cc.position().z, 4);
}

TEST(ControllerReach, LongMovesOverAMeshMeetWhatIsFarAhead) {
    PhysicsScene s;
    static const MeshData ground = gridMesh(60, 60);
    s.world.createCollider(ColliderDesc::triangleMesh(ground));
    s.box({0, 1, 8.1f}, {4, 2, 0.2f});
    ControllerHandle walker = s.controller({0, 0, 0});
    EXPECT_TRUE(hasFlag(walker.move({0, -0.3f, 12}), CollidedSides));
    EXPECT_NEAR(walker.position().z, 8 - kAxisToWall, 2e-3f);
    EXPECT_NEAR(feetOf(walker), kDefaultSkin, 2e-3f);

    ControllerHandle faller = s.controller({10, 20, -10});
    EXPECT_TRUE(hasFlag(faller.move({3, -40, 2}), CollidedBelow));
    EXPECT_NEAR(feetOf(faller), kDefaultSkin, 2e-3f);
}

/// Walkers on bumpy mesh ground among walls, steps and each other: none may end a move inside
/// a box or under the ground, whatever way its slides went.
TEST(ControllerReach, CrowdAmongWallsAndStepsStaysOutOfEverything) {
    auto groundHeight = [](float x, float z) { return 0.4f * std::sin(0.5f * x) * std::cos(0.4f * z); };
    static const MeshData ground = [&] {
        MeshData m = gridMesh(40, 40);
        for (Vec3& v : m.positions) v.y = groundHeight(v.x, v.z);
        return m;
    }();
    PhysicsScene s;
    s.world.createCollider(ColliderDesc::triangleMesh(ground));
    struct Box {
        Vec3 centre;
        float yaw;
        Vec3 half;
    };
    std::vector<Box> boxes;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 40; ++i) {
        bool step = i % 2 == 1;
        Box b;
        b.centre = {14 * u(rng), 0, 14 * u(rng)};
        b.yaw = step ? 0 : 90 * u(rng);
        b.half = step ? Vec3(1, 0.5f, 1) : Vec3(2, 1.5f, 0.2f);
        b.centre.y = groundHeight(b.centre.x, b.centre.z) + (step ? -0.25f : 1);  // steps stand 0.25 high
        boxes.push_back(b);
        s.box(b.centre, 2.0f * b.half, angleAxis(b.yaw, {0, 1, 0}));
    }
    // Deepest reach of a vertical capsule (the default one, centred at `at`) into any box.
    auto deepestInBox = [&](const Vec3& at) {
        float depth = 0;
        for (const Box& b : boxes) {
            Vec3 local = glm::inverse(angleAxis(b.yaw, {0, 1, 0})) * (at - b.centre);
            Vec3 p(local.x, std::clamp(0.0f, local.y - 0.5f, local.y + 0.5f), local.z);
            Vec3 q = glm::abs(p) - b.half;
            float outside = glm::length(glm::max(q, Vec3(0)));
            float inside = std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
            depth = std::max(depth, 0.5f - (outside + inside));
        }
        return depth;
    };
    std::vector<Walker> walkers;
    std::vector<float> headings;
    for (int i = 0; i < 36; ++i) {
        Vec3 feet(-15 + 5 * float(i % 6) + 2.5f, 0, -15 + 5 * float(i / 6) + 2.5f);
        feet.y = groundHeight(feet.x, feet.z) + 0.5f;
        if (deepestInBox(feet + Vec3(0, 1 + kDefaultSkin, 0)) > 0) feet.y += 3;  // drop onto what is there
        walkers.push_back(Walker{s.controller(feet)});
        headings.push_back(float(i) * 2.4f);
    }
    float worstInBox = 0, worstUnder = -1, walked = 0;
    const int frames = 250;
    for (int frame = 0; frame < frames; ++frame) {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            headings[i] += 0.02f * float(int(i % 3) - 1);
            const Vec3 before = walkers[i].cc.position();
            Vec3 dir(std::sin(headings[i]), 0, std::cos(headings[i]));
            if (std::fabs(before.x) > 17 || std::fabs(before.z) > 17)
                dir = glm::normalize(Vec3(-before.x, 0, -before.z));
            walkers[i].frame(dir * 4.0f);
            const Vec3 at = walkers[i].cc.position();
            walked += glm::length(Vec3(at.x - before.x, 0, at.z - before.z));
            worstInBox = std::max(worstInBox, deepestInBox(at));
            // The mesh lies within 1.5 cm of the smooth height; the capsule keeps a skin above it.
            worstUnder = std::max(worstUnder, groundHeight(at.x, at.z) - feetOf(walkers[i].cc));
        }
        s.world.step();
    }
    EXPECT_LT(worstInBox, 0.01f);
    EXPECT_LT(worstUnder, -0.02f);
    // Walls hold some up, but the crowd walks.
    EXPECT_GT(walked / float(walkers.size() * frames) / Time::kFixedDeltaTime, 2.0f);
}

TEST(ControllerReach, APushOutLeftInsideAWallIsFinishedByALaterMove) {
    PhysicsScene s;
    s.box({-0.5f, 0, 0}, {1, 4, 10});                                  // its face at x = 0
    ColliderId other = s.box({1.5f, 0, 0}, {1, 4, 10});                // and this one's at x = 1
    ControllerHandle cc = s.world.createController({}, {0.2f, 0, 0});  // too wide for the gap between
    cc.move({0, 0, 0});
    s.world.destroyCollider(other);
    for (int i = 0; i < 2; ++i) cc.move({0, 0, 0});
    EXPECT_NEAR(cc.position().x, kAxisToWall, 2e-3f);
}

}  // namespace wf::test
