/*
 * Exercises rigid bodies directly in the simulation world, through collider ids and without game
 * objects or components. A collider is created at a pose, setBody turns it into a body, forces or
 * velocities are applied, the world is stepped, and the result is read back through the same id.
 * Most expected values are worked out by hand from the fixed step of 0.02 s, so a step count is a
 * time: 50 steps are one second. Every test builds its own scene, and those that loop over
 * settings build one per round, so no motion carries over.
 */
#include "tests/engine/physics/sim/PhysicsScene.h"

#include <gtest/gtest.h>

namespace wf::test {

namespace {

// Creates the collider first, because setBody attaches to an existing id. The returned id then
// names collider and body alike. With the default description the body is dynamic and feels
// gravity.
ColliderId body(PhysicsScene& s, ColliderDesc d, const Vec3& at, BodyDesc b = {},
                const Quat& rotation = kIdentity) {
    Pose p;
    p.position = at;
    p.rotation = rotation;
    ColliderId id = s.world.createCollider(d, p);
    s.world.setBody(id, b);
    return id;
}

struct ForceCase {
    ForceMode mode;
    float atOnce;     // Δv before any step
    float afterStep;  // Δv after one step
};

}  // namespace

// With dt = 0.02 the expected changes are 100/2 · 0.02 = 1 for Force, 100 · 0.02 = 2 for
// Acceleration, which ignores the mass, 100/2 = 50 for Impulse and 100 for VelocityChange.
TEST(RigidBody, ForceModes) {
    // Mass 2, vector 100 along x, no gravity.
    const ForceCase cases[] = {
        {ForceMode::Force, 0, 100.0f / 2 * Time::kFixedDeltaTime},
        {ForceMode::Acceleration, 0, 100.0f * Time::kFixedDeltaTime},
        {ForceMode::Impulse, 100.0f / 2, 100.0f / 2},
        {ForceMode::VelocityChange, 100.0f, 100.0f},
    };
    for (const ForceCase& c : cases) {
        PhysicsScene s;
        ColliderId id =
            body(s, ColliderDesc::box({1, 1, 1}), {0, 0, 0}, BodyDesc{.mass = 2, .useGravity = false});
        s.world.addForce(id, {100, 0, 0}, c.mode);
        // Impulse and VelocityChange show in the velocity at once, while Force and Acceleration
        // wait for the step to integrate them.
        EXPECT_NEAR(s.world.velocity(id).x, c.atOnce, 1e-4f) << int(c.mode);
        s.world.step();
        EXPECT_NEAR(s.world.velocity(id).x, c.afterStep, 1e-4f) << int(c.mode);
        s.world.step();
        EXPECT_NEAR(s.world.velocity(id).x, c.afterStep, 1e-4f) << "acts for one step only, " << int(c.mode);
    }
}

TEST(RigidBody, GravityAndItsSwitch) {
    PhysicsScene s;
    ColliderId falls = body(s, ColliderDesc::sphere(0.5f), {0, 100, 0});
    ColliderId floats = body(s, ColliderDesc::sphere(0.5f), {5, 100, 0}, BodyDesc{.useGravity = false});
    s.steps(50);
    // One second of free fall gives 9.81 m/s. The tight tolerance also means that no damping slows
    // the body.
    EXPECT_NEAR(s.world.velocity(falls).y, -9.81f, 1e-3f);
    EXPECT_EQ(s.world.velocity(floats).y, 0.0f);
    s.world.setGravity({0, -20, 0});
    s.steps(50);
    // The new gravity adds to the speed already gained: 9.81 + 20 · 1 s = 29.81.
    EXPECT_NEAR(s.world.velocity(falls).y, -29.81f, 1e-3f);
    EXPECT_EQ(s.world.pose(floats).position.y, 100.0f);
}

TEST(RigidBody, FrictionDecidesHowFarABoxSlides) {
    for (float friction : {0.0f, 1.0f}) {
        PhysicsScene s;
        PhysicMaterial m{friction, friction, 0};
        s.floor(0, m);
        ColliderDesc d = ColliderDesc::box({2, 0.5f, 2});  // flat, so it slides rather than tips
        d.material = m;
        ColliderId crate = body(s, d, {0, 0.25f, 0});
        s.world.setVelocity(crate, {5, 0, 0});
        s.steps(100);
        if (friction == 0) {
            EXPECT_NEAR(s.world.velocity(crate).x, 5.0f, 0.05f);
            EXPECT_NEAR(s.world.pose(crate).position.x, 10.0f, 0.1f);
        } else {
            EXPECT_LT(glm::length(s.world.velocity(crate)), 0.05f);
            // With friction 1 the box stops after 5/9.81 ≈ 0.5 s, having slid 25/19.62 ≈ 1.27, so
            // the 2 s simulated are ample.
            EXPECT_NEAR(s.world.pose(crate).position.x, 25 / (2 * 9.81f), 0.15f);  // v² / 2μg
        }
    }
}

TEST(RigidBody, StaticFrictionHoldsABoxOnASlope) {
    // tan 20° ≈ 0.36: a static friction above holds the box, below lets it slide.
    for (float staticFriction : {0.6f, 0.2f}) {
        PhysicsScene s;
        PhysicMaterial m{0.1f, staticFriction, 0};
        s.ramp(20, -10, 30, 10, m);
        Quat slope = angleAxis(-20, {1, 0, 0});
        ColliderDesc d = ColliderDesc::box({1, 0.5f, 1});
        d.material = m;
        // From the ramp's foot at z = −10, go 15 up along the slope, then half the box's height of
        // 0.25 out along the slope's normal. Turning by −20° about x tips +z upwards. The box thus
        // starts lying flat on the surface, so movement measured from here is sliding and not a
        // drop.
        Vec3 onSurface = Vec3(0, 0, -10) + slope * Vec3(0, 0, 15) + slope * Vec3(0, 0.25f, 0);
        ColliderId crate = body(s, d, onSurface, {}, slope);
        s.steps(100);
        float moved = glm::length(s.world.pose(crate).position - onSurface);
        if (staticFriction > 0.36f) {
            EXPECT_LT(moved, 0.01f);
        } else {
            // Once it slides with a friction between 0.1 and 0.2, the box gains about 1.5 to 2.4
            // m/s², which carries it 3 or more in 2 s. The limit of 1 leaves a wide margin.
            EXPECT_GT(moved, 1.0f);
        }
    }
}

TEST(RigidBody, BouncinessAveragesBothMaterials) {
    for (float bounciness : {1.0f, 0.0f}) {
        PhysicsScene s;
        // Floor and ball share this material, so the average of the two is simply 1 or 0.
        PhysicMaterial m{0.6f, 0.6f, bounciness};
        s.floor(0, m);
        ColliderDesc d = ColliderDesc::sphere(0.5f);
        d.material = m;
        ColliderId ball = body(s, d, {0, 5.5f, 0});
        float highest = 0;
        bool landed = false;
        for (int i = 0; i < 150; ++i) {
            s.world.step();
            float y = s.world.pose(ball).position.y;
            if (y < 0.6f) landed = true;
            // Height of the ball's bottom above the floor, recorded only after landing, since the
            // drop itself starts at 5 and would swamp the rebound. Fall and rise take about 50
            // steps each, so 150 steps include the top of the first bounce.
            if (landed) highest = std::max(highest, y - 0.5f);
        }
        ASSERT_TRUE(landed);
        if (bounciness > 0) {
            EXPECT_GT(highest, 0.7f * 5);
        } else {
            EXPECT_LT(highest, 0.05f * 5);
        }
    }
}

TEST(RigidBody, FrozenRotationKeepsABoxUpright) {
    PhysicsScene s;
    s.ramp(30, -5, 20);
    BodyDesc frozen;
    frozen.constraints = BodyConstraints::FreezeRotation;
    ColliderId free = body(s, ColliderDesc::box({1, 1, 1}), {-3, 6, 5});
    ColliderId upright = body(s, ColliderDesc::box({1, 1, 1}), {3, 6, 5}, frozen);
    // A spin given to a body with frozen rotation must be discarded: both the orientation and the
    // angular velocity read back below stay at rest.
    s.world.setAngularVelocity(upright, {0, 0, 90});
    s.steps(60);
    EXPECT_GT(angleBetween(s.world.pose(free).rotation, kIdentity), 5.0f);
    EXPECT_LT(angleBetween(s.world.pose(upright).rotation, kIdentity), 0.01f);
    EXPECT_EQ(s.world.angularVelocity(upright), Vec3(0));
}

// Gravity is on and the push has an upward part, yet y must stay exactly 3. Along x the body is
// free: 1 m/s · 10 · 0.02 s = 0.2.
TEST(RigidBody, FrozenPositionAxis) {
    PhysicsScene s;
    BodyDesc d;
    d.constraints = BodyConstraints::FreezePositionY;
    ColliderId id = body(s, ColliderDesc::box({1, 1, 1}), {0, 3, 0}, d);
    s.world.addForce(id, {1, 1, 0}, ForceMode::VelocityChange);
    s.steps(10);
    EXPECT_EQ(s.world.pose(id).position.y, 3.0f);
    EXPECT_NEAR(s.world.pose(id).position.x, 0.2f, 1e-4f);
}

TEST(RigidBody, PoseIsTheOwnersPlaceNotTheShapes) {
    PhysicsScene s;
    s.floor();
    // The second argument moves the shape one unit above its owner. At rest the shape's centre is
    // at 0.5, so the pose, which is the owner's, reads 0.5 − 1 = −0.5.
    ColliderDesc d = ColliderDesc::box({1, 1, 1}, {0, 1, 0});
    ColliderId id = body(s, d, {0, 3, 0});
    s.steps(150);
    Pose p = s.world.pose(id);
    EXPECT_NEAR(p.position.y, -0.5f, 0.01f);  // the box, a unit above its owner, rests on the floor
    EXPECT_LT(angleBetween(p.rotation, kIdentity), 0.5f);
}

TEST(RigidBody, KinematicBodyPushesDynamicOnes) {
    PhysicsScene s;
    s.floor(0, PhysicMaterial{0, 0, 0});
    Pose pusher;
    pusher.position = {-2, 0.5f, 0};
    ColliderId ram = s.world.createCollider(ColliderDesc::box({1, 1, 1}), pusher);
    s.world.setBody(ram, BodyDesc{.isKinematic = true});
    ColliderId crate = body(s, ColliderDesc::box({1, 1, 1}), {0, 0.5f, 0});
    for (int i = 0; i < 50; ++i) {
        // The ram is driven by poses alone. Moving it 0.04 per step of 0.02 s must come out as a
        // velocity of 2 m/s. Its front face starts 1 unit from the crate, so it pushes during the
        // second half of the run.
        pusher.position.x += 2 * Time::kFixedDeltaTime;
        s.world.setPose(ram, pusher);
        s.world.step();
    }
    EXPECT_NEAR(s.world.velocity(ram).x, 2.0f, 1e-3f);
    EXPECT_GT(s.world.pose(crate).position.x, 0.5f);
    s.world.addForce(ram, {1000, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(s.world.velocity(ram).x, 2.0f, 1e-3f) << "kinematic bodies ignore forces";
}

TEST(RigidBody, MovingAStaticColliderOntoARestingBodyWakesIt) {
    PhysicsScene s;
    s.floor();
    ColliderId crate = body(s, ColliderDesc::box({1, 1, 1}), {0, 0.5f, 0});
    ColliderId door = s.box({3, 1, 0}, {1, 2, 4});
    s.steps(200);  // long enough for the crate to fall asleep
    Pose p;
    p.position = {0.9f, 1, 0};  // the door now overlaps the crate by 0.1
    s.world.setPose(door, p);
    s.steps(30);
    // The door can push the crate out towards −x only if the crate wakes. Left asleep, it would
    // stay at x = 0 inside the door.
    EXPECT_LT(s.world.pose(crate).position.x, -0.05f);
}

TEST(RigidBody, RemovingTheBodyLeavesTheColliderWhereItWas) {
    PhysicsScene s;
    ColliderId id = body(s, ColliderDesc::box({1, 1, 1}), {0, 10, 0});
    s.steps(40);
    float y = s.world.pose(id).position.y;
    ASSERT_LT(y, 7.0f);
    s.world.removeBody(id);
    EXPECT_FALSE(s.world.hasBody(id));
    s.steps(20);
    // Equality is exact on purpose: without a body the collider must not move at all, and it keeps
    // the pose the fall had reached.
    EXPECT_EQ(s.world.pose(id).position.y, y);
}

TEST(RigidBody, MassAndDescriptionChecks) {
    PhysicsScene s;
    ColliderId id = body(s, ColliderDesc::box({1, 1, 1}), {0, 0, 0}, BodyDesc{.useGravity = false});
    s.world.setBody(id, BodyDesc{.mass = 4, .useGravity = false});
    s.world.addForce(id, {100, 0, 0});
    s.world.step();
    EXPECT_NEAR(s.world.velocity(id).x, 100.0f / 4 * Time::kFixedDeltaTime, 1e-4f);
    EXPECT_EQ(s.world.bodyDesc(id)->mass, 4.0f);
    // A push given before the mass changes in the same frame still acts, with the new mass.
    s.world.addForce(id, {100, 0, 0});
    s.world.setBody(id, BodyDesc{.mass = 10, .useGravity = false});
    s.world.step();
    // The two pushes add up to 100/4 · 0.02 + 100/10 · 0.02 = 0.5 + 0.2 = 0.7. Changing the
    // description therefore keeps both the velocity and the push still waiting for a step.
    EXPECT_NEAR(s.world.velocity(id).x,
                100.0f / 4 * Time::kFixedDeltaTime + 100.0f / 10 * Time::kFixedDeltaTime, 1e-4f);
    // A new shape rebuilds the body; its velocity and the push survive that too.
    Vec3 before = s.world.velocity(id);
    s.world.addForce(id, {0, 50, 0});
    s.world.setDesc(id, ColliderDesc::sphere(0.5f));
    s.world.step();
    EXPECT_NEAR(s.world.velocity(id).x, before.x, 1e-4f);
    // The new sphere keeps the mass of 10, so the waiting push gives 50/10 · 0.02 = 0.1.
    EXPECT_NEAR(s.world.velocity(id).y, 50.0f / 10 * Time::kFixedDeltaTime, 1e-4f);
    EXPECT_THROW(s.world.setBody(id, BodyDesc{.mass = 0}), std::invalid_argument);

    MeshData grid = gridMesh(2, 2);
    ColliderId mesh = s.world.createCollider(ColliderDesc::triangleMesh(grid));
    // A triangle mesh cannot be a dynamic body, which the default description asks for; as a
    // kinematic one it is accepted.
    EXPECT_THROW(s.world.setBody(mesh, {}), std::invalid_argument);
    EXPECT_NO_THROW(s.world.setBody(mesh, BodyDesc{.isKinematic = true}));
}

}  // namespace wf::test
