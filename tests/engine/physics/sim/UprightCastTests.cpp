// The controller's own sweep of an upright capsule against boxes, spheres and upright capsules,
// checked against Bullet: its GJK distance (the truth for where the surfaces are) and its
// convex cast (what the sweep replaces) on the same random placements.

#include "engine/physics/sim/UprightCast.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace wf::test {

namespace {

/// Bullet's distance between the surfaces of two convex shapes (negative when they overlap).
float bulletDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                     const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    return out.m_hasResult ? out.m_distance : 1e9f;
}

struct Closest : btCollisionWorld::ConvexResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        m_closestHitFraction = r.m_hitFraction;
        normal = r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
};

struct Placed {
    std::unique_ptr<btConvexShape> shape;
    btTransform transform;
};

/// A target of kind `kind` with random size and place near the origin, turned only in ways
/// the sweep covers.
Placed randomTarget(int kind, std::mt19937& rng) {
    std::uniform_real_distribution<float> size(0.1f, 3.0f), angle(-3.14159f, 3.14159f), place(-1.0f, 1.0f);
    Placed t;
    btQuaternion turn(btVector3(0, 1, 0), angle(rng));
    switch (kind) {
        case 0:  // a crate turned about the vertical
            t.shape = std::make_unique<btBoxShape>(btVector3(size(rng), size(rng), size(rng)));
            break;
        case 1:  // a wall laid on its side, then turned
            t.shape = std::make_unique<btBoxShape>(btVector3(size(rng), 0.5f * size(rng), size(rng)));
            turn *= btQuaternion(btVector3(1, 0, 0), 1.5707963f);
            break;
        case 2:
            t.shape = std::make_unique<btSphereShape>(size(rng));
            turn = btQuaternion(btVector3(place(rng), place(rng), 1).normalized(), angle(rng));
            break;
        default:  // another controller
            t.shape = std::make_unique<btCapsuleShape>(0.5f * size(rng), size(rng));
            break;
    }
    t.transform = btTransform(turn, btVector3(place(rng), place(rng), place(rng)));
    return t;
}

}  // namespace

TEST(UprightCast, MeetsTheSurfacesBulletsDistanceFinds) {
    std::mt19937 rng(20261225);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), reach(2.0f, 6.0f);
    const btCapsuleShape capsule(0.58f, 0.84f);  // a controller's, grown by its skin
    int hits = 0, agreed = 0;
    for (int n = 0; n < 800; ++n) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        Placed target = randomTarget(n % 4, rng);
        UprightTarget described;
        ASSERT_TRUE(uprightTarget(*target.shape, target.transform, described));
        // From some metres off, towards a point near the target, so about half the sweeps hit.
        btVector3 from(unit(rng), 0.5f * unit(rng), unit(rng));
        from = from.normalized() * reach(rng);
        btVector3 aim(2 * unit(rng), 2 * unit(rng), 2 * unit(rng));
        const btVector3 motion = (aim - from) * 1.5f;
        const btTransform start(btQuaternion::getIdentity(), from);
        if (bulletDistance(capsule, start, *target.shape, target.transform) < 0.05f) continue;

        UprightHit ours;
        const bool hit = castUpright(UprightCapsule::of(capsule), from, motion, described, 1.0f, ours);
        Closest theirs;
        btCollisionObject object;
        object.setCollisionShape(target.shape.get());
        object.setWorldTransform(target.transform);
        btCollisionWorld::objectQuerySingle(&capsule, start,
                                            btTransform(btQuaternion::getIdentity(), from + motion), &object,
                                            target.shape.get(), target.transform, theirs, 0);
        const bool bulletHit = theirs.m_closestHitFraction < 1.0f;

        // Nothing is met before the reported contact, by Bullet's distance.
        const float end = hit ? ours.fraction : 1.0f;
        float nearest = 1e9f;
        for (int i = 0; i <= 200; ++i) {
            const btVector3 at = from + motion * (end * float(i) / 200.0f);
            nearest = std::min(nearest, bulletDistance(capsule, btTransform(btQuaternion::getIdentity(), at),
                                                       *target.shape, target.transform));
        }
        EXPECT_GT(nearest, -3e-4f) << "passes through the target";
        if (!hit) {
            // Bullet may graze what the exact sweep passes by a hair, never more.
            if (bulletHit) {
                EXPECT_LT(nearest, 2e-3f);
            }
            agreed += bulletHit ? 0 : 1;
            continue;
        }
        ++hits;
        const btTransform at(btQuaternion::getIdentity(), from + motion * ours.fraction);
        const float gap = bulletDistance(capsule, at, *target.shape, target.transform);
        EXPECT_NEAR(gap, 0.0f, 3e-4f) << "does not end touching";
        EXPECT_NEAR(ours.normal.length(), 1.0f, 1e-5f);
        EXPECT_LT(ours.normal.dot(motion), 0.0f) << "a contact the motion does not close on";
        // The point is on the target's surface, where the capsule touches it.
        const btTransform onPoint(btQuaternion::getIdentity(), ours.point);
        btSphereShape dot(1e-3f);
        EXPECT_NEAR(bulletDistance(dot, onPoint, *target.shape, target.transform), -1e-3f, 1e-3f);
        EXPECT_NEAR(bulletDistance(dot, onPoint, capsule, at), -1e-3f, 2e-3f);
        if (bulletHit) {
            ++agreed;
            // Bullet's cast stops within a millimetre of touching, which is further along the
            // motion the more it grazes the surface.
            const float closing = -ours.normal.dot(motion.normalized());
            EXPECT_NEAR(ours.fraction * motion.length(), theirs.m_closestHitFraction * motion.length(),
                        1.5e-3f / std::max(closing, 0.05f));
            EXPECT_GT(ours.normal.dot(theirs.normal.normalized()), 0.99f);
        }
    }
    EXPECT_GT(hits, 250);
    EXPECT_GT(agreed, 700) << "differs from Bullet's cast on more than grazes";
}

TEST(UprightCast, StopsShortOfTheLimitAndCoversOnlyUprightShapes) {
    const UprightCapsule capsule = UprightCapsule::of(btCapsuleShape(0.5f, 1.0f));
    btBoxShape wall(btVector3(1, 2, 1));
    UprightTarget target;
    ASSERT_TRUE(uprightTarget(wall, btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 5)), target));
    UprightHit hit;
    // The wall's near face is at z = 4: the capsule touches it after 3.5 of the 7 metres.
    ASSERT_TRUE(castUpright(capsule, btVector3(0, 0, 0), btVector3(0, 0, 7), target, 1.0f, hit));
    EXPECT_NEAR(hit.fraction, 0.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.z(), -1.0f, 1e-6f);
    EXPECT_NEAR(hit.point.z(), 4.0f, 1e-5f);
    EXPECT_FALSE(castUpright(capsule, btVector3(0, 0, 0), btVector3(0, 0, 7), target, 0.5f, hit))
        << "a contact no nearer than the best so far is not reported";
    EXPECT_FALSE(castUpright(capsule, btVector3(0, 0, 3.5f), btVector3(1, 0, 0), target, 1.0f, hit))
        << "sliding along the face it touches";
    EXPECT_FALSE(castUpright(capsule, btVector3(0, 0, 3.5f), btVector3(0, 0, -1), target, 1.0f, hit))
        << "leaving it";

    const btVector3 origin(0, 0, 0);
    struct Case {
        const char* name;
        const btCollisionShape& shape;
        btQuaternion turn;
        bool covered;
    };
    btCapsuleShape upright(0.5f, 1.0f);
    btCapsuleShapeX lying(0.5f, 1.0f);
    btSphereShape ball(1.0f);
    const Case cases[] = {
        {"box turned about the vertical", wall, btQuaternion(btVector3(0, 1, 0), 0.7f), true},
        {"box on its side", wall, btQuaternion(btVector3(0, 0, 1), 1.5707963f), true},
        {"tilted box", wall, btQuaternion(btVector3(1, 0, 0), 0.2f), false},
        {"upright capsule", upright, btQuaternion(btVector3(0, 1, 0), 2.0f), true},
        {"capsule lying down", upright, btQuaternion(btVector3(1, 0, 0), 1.5707963f), false},
        {"x capsule stood up", lying, btQuaternion(btVector3(0, 0, 1), 1.5707963f), true},
        {"sphere turned any way", ball, btQuaternion(btVector3(1, 1, 0).normalized(), 0.9f), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(uprightTarget(c.shape, btTransform(c.turn, origin), target), c.covered) << c.name;
    }
}

}  // namespace wf::test
