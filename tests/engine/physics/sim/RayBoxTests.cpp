// Rays against boxes through the query layer, side by side with Bullet's exact convex ray cast
// on the same world.

#include "engine/physics/sim/SimulationImpl.h"
#include "tests/engine/physics/sim/PhysicsScene.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace wf::test {

namespace {

/// Bullet's convex cast sees a box with edges and corners rounded by the shape's margin; the
/// closed form sees the sharp box. They part by up to the margin times (√3 − 1) at a corner.
constexpr float kMargin = 0.04f;
constexpr float kCornerCut = kMargin * 0.7321f + 1e-3f;

struct BulletHit {
    float distance;
    Vec3 normal;
};

/// Bullet's own answer: every shape cast exactly, as our layer asks of it for non-boxes.
std::optional<BulletHit> bulletRay(Simulation& world, const Vec3& from, const Vec3& to) {
    btVector3 a = toBt(from), b = toBt(to);
    btCollisionWorld::ClosestRayResultCallback cb(a, b);
    cb.m_flags =
        btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.impl().world.rayTest(a, b, cb);
    if (!cb.hasHit()) return std::nullopt;
    return BulletHit{cb.m_closestHitFraction * glm::length(to - from),
                     toVec(cb.m_hitNormalWorld.normalized())};
}

struct BoxRay {
    std::string name;
    Quat rotation;
    Vec3 scale;
    Vec3 from, to;
    enum { Face, Edge, Miss } expect;
    friend void PrintTo(const BoxRay& c, std::ostream* os) { *os << c.name; }
};

class RayAgainstBox : public ::testing::TestWithParam<BoxRay> {};

// A 2 × 1 × 4 box at (1, 2, 3), placed with each case's rotation and scale.
TEST_P(RayAgainstBox, MatchesBulletsExactCast) {
    const BoxRay& c = GetParam();
    Simulation world;
    Pose p;
    p.position = {1, 2, 3};
    p.rotation = c.rotation;
    p.scale = c.scale;
    world.createCollider(ColliderDesc::box({2, 1, 4}), p);
    const Vec3 d = c.to - c.from;
    std::optional<QueryHit> ours = world.raycast(c.from, d, glm::length(d));
    std::optional<BulletHit> theirs = bulletRay(world, c.from, c.to);
    if (c.expect == BoxRay::Miss) {
        EXPECT_FALSE(ours.has_value());
        return;
    }
    ASSERT_TRUE(ours.has_value());
    ASSERT_TRUE(theirs.has_value());
    if (c.expect == BoxRay::Face) {
        EXPECT_NEAR(ours->distance, theirs->distance, 1e-3f);
    } else {
        // The sharp edge is met first: here by the 45° ray at exactly √2.
        EXPECT_NEAR(ours->distance, std::sqrt(2.0f), 1e-5f);
        EXPECT_NEAR(ours->distance, theirs->distance, kCornerCut);
    }
    EXPECT_NEAR(glm::length(ours->point - (c.from + glm::normalize(d) * ours->distance)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(glm::normalize(ours->normal)), 1, 1e-5f);
    if (c.expect == BoxRay::Face) {
        EXPECT_GT(glm::dot(ours->normal, theirs->normal), 0.9999f);
    } else {
        // On an edge either face is right; it must be one of the box's, facing the ray.
        Vec3 local = glm::inverse(c.rotation) * ours->normal;
        float largest = std::max(std::fabs(local.x), std::max(std::fabs(local.y), std::fabs(local.z)));
        EXPECT_NEAR(largest, 1, 1e-4f);
        EXPECT_LT(glm::dot(ours->normal, d), 0);
    }
}

const Quat kTurned = angleAxis(30, {0, 1, 0}) * angleAxis(20, {1, 0, 0});

INSTANTIATE_TEST_SUITE_P(
    Cases, RayAgainstBox,
    ::testing::Values(
        BoxRay{"TopFace", kIdentity, Vec3(1), {1.3f, 5, 3.2f}, {1.3f, 0, 3.2f}, BoxRay::Face},
        BoxRay{"BottomFace", kIdentity, Vec3(1), {0.5f, -1, 2}, {0.5f, 4, 2}, BoxRay::Face},
        BoxRay{"SideFaceSlanted", kIdentity, Vec3(1), {-3, 2.8f, 1}, {2, 1.9f, 4}, BoxRay::Face},
        BoxRay{"FarFace", kIdentity, Vec3(1), {1.2f, 2.1f, 9}, {1.2f, 2.1f, -9}, BoxRay::Face},
        BoxRay{"TopEdge", kIdentity, Vec3(1), {-1, 3.5f, 3}, {2, 0.5f, 3}, BoxRay::Edge},
        BoxRay{"ParallelInsideTheSlab", kIdentity, Vec3(1), {-5, 2.3f, 3.5f}, {5, 2.3f, 3.5f}, BoxRay::Face},
        BoxRay{"ParallelOutsideTheSlab", kIdentity, Vec3(1), {-5, 2.6f, 3.5f}, {5, 2.6f, 3.5f}, BoxRay::Miss},
        BoxRay{"StopsShort", kIdentity, Vec3(1), {1, 5, 3}, {1, 2.6f, 3}, BoxRay::Miss},
        BoxRay{"StartsInside", kIdentity, Vec3(1), {1, 2, 3}, {1, 9, 3}, BoxRay::Miss},
        BoxRay{"PointsAway", kIdentity, Vec3(1), {1, 4, 3}, {1, 9, 3}, BoxRay::Miss},
        BoxRay{"RotatedTop", kTurned, Vec3(1), {1.1f, 6, 2.9f}, {1.1f, -2, 2.9f}, BoxRay::Face},
        BoxRay{"RotatedSide", kTurned, Vec3(1), {-4, 2, 3}, {6, 2.2f, 3}, BoxRay::Face},
        BoxRay{"RotatedMissesWhereUprightWouldHit",
               kTurned,
               Vec3(1),
               {-0.95f, 6, 3.2f},
               {-0.95f, -3, 3.2f},
               BoxRay::Miss},
        BoxRay{"ScaledReachesFurther", kIdentity, {3, 2, 0.5f}, {3.5f, 6, 3}, {3.5f, -3, 3}, BoxRay::Face},
        BoxRay{
            "ScaledMissesBeyondItsDepth", kIdentity, {3, 2, 0.5f}, {1, 6, 4.1f}, {1, -3, 4.1f}, BoxRay::Miss},
        BoxRay{"RotatedAndScaled", kTurned, {1.5f, 3, 0.8f}, {7, 9, -2}, {-3, -4, 6}, BoxRay::Face}),
    [](const ::testing::TestParamInfo<BoxRay>& i) { return i.param.name; });

TEST(RayAgainstBoxes, ManyRaysMatchBulletOnTurnedScaledBoxes) {
    Simulation world;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    struct Placed {
        ColliderId id;
        Pose pose;
        Vec3 half;
    };
    std::vector<Placed> boxes;
    for (int i = 0; i < 6; ++i) {
        Pose p;
        p.position = {6 * u(rng), 6 * u(rng), 6 * u(rng)};
        p.rotation = glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng)));
        p.scale = {1.5f + u(rng), 1.5f + u(rng), 1.5f + u(rng)};
        Vec3 size(1 + u(rng), 1 + u(rng), 1 + u(rng));
        boxes.push_back({world.createCollider(ColliderDesc::box(size), p), p, 0.5f * size * p.scale});
    }
    // How many faces of its box a hit lies within `reach` of, and how far it is off the surface.
    auto facesNear = [&](const QueryHit& h, float reach, float& offSurface) {
        for (const Placed& b : boxes) {
            if (b.id != h.collider) continue;
            Vec3 local = glm::abs(glm::inverse(b.pose.rotation) * (h.point - b.pose.position));
            int faces = 0;
            offSurface = -1e9f;
            for (int k = 0; k < 3; ++k) {
                faces += local[k] > b.half[k] - reach ? 1 : 0;
                offSurface = std::max(offSurface, local[k] - b.half[k]);
            }
            return faces;
        }
        return 0;
    };
    auto nearAnEdge = [&](const QueryHit& h) {
        float off = 0;
        return facesNear(h, kMargin, off) >= 2;
    };
    int hits = 0, onEdges = 0;
    for (int i = 0; i < 4000; ++i) {
        // Aimed near a box, through it or past its edges.
        const Placed& aim = boxes[std::size_t(i) % boxes.size()];
        Vec3 from(12 * u(rng), 12 * u(rng), 12 * u(rng));
        Vec3 to = from + 1.5f * (aim.pose.position + 2.0f * Vec3(u(rng), u(rng), u(rng)) - from);
        // Starts inside a box are left out: there our layer ignores the box and Bullet does not.
        if (!world.overlapSphere(from, 0).empty()) continue;
        std::optional<QueryHit> ours = world.linecast(from, to);
        std::optional<BulletHit> theirs = bulletRay(world, from, to);
        // Bullet's rounded box lies inside the sharp one.
        if (theirs) {
            ASSERT_TRUE(ours.has_value()) << "ray " << i;
        }
        if (!ours) continue;
        ++hits;
        float off = 0;
        facesNear(*ours, 0, off);
        EXPECT_NEAR(off, 0, 1e-4f) << "ray " << i << " hit off the box's surface";
        // Bullet's cast ends within a small share of the ray's length.
        const float tolerance = 1e-3f + 1e-4f * glm::length(to - from);
        if (theirs && std::fabs(ours->distance - theirs->distance) < tolerance &&
            glm::dot(ours->normal, theirs->normal) > 0.9999f) {
            continue;
        }
        ++onEdges;
        EXPECT_TRUE(nearAnEdge(*ours)) << "ray " << i << " differs from Bullet in the middle of a face";
        if (theirs) {
            EXPECT_NEAR(ours->distance, theirs->distance, kCornerCut) << "ray " << i;
        }
    }
    EXPECT_GT(hits, 800);
    EXPECT_GT(onEdges, 0);
}

}  // namespace

}  // namespace wf::test
