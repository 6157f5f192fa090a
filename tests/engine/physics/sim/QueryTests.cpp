/*
 * Each test builds its own world through PhysicsScene, asks it one kind of spatial question (ray,
 * line, sphere overlap or screen ray) and compares the answer with values worked out from the
 * shapes' sizes. Boxes are given by full size, so a 2-wide box centred 10 away is met at 9, and
 * many limits are set just short of such a face. Colliders are known by the ids handed back on
 * creation, so tests keep those ids to say which one must be found. No step is run, so queries
 * have to see colliders as soon as they are created, enabled or disabled.
 */
#include "tests/engine/physics/sim/PhysicsScene.h"

#include <gtest/gtest.h>

namespace wf::test {

namespace {

// Takes the description by value, so setting its layer and trigger flag leaves the caller's copy
// alone.
ColliderId onLayer(PhysicsScene& s, ColliderDesc d, const Vec3& at, int layer, bool trigger = false) {
    d.layer = layer;
    d.isTrigger = trigger;
    Pose p;
    p.position = at;
    return s.world.createCollider(d, p);
}

}  // namespace

// The direction has length 2, yet the distance must come back as 9 world units and not 4.5, so the
// ray has to be normalised first. A limit of 8.9 ends 0.1 before the face.
TEST(PhysicsQueries, RaycastReportsTheNearestHit) {
    PhysicsScene s;
    ColliderDesc d = ColliderDesc::box({2, 2, 2});
    d.material.dynamicFriction = 0.3f;
    Pose p;
    p.position = {0, 0, 10};
    // The third argument, 42, is the caller's own value, which the hit hands back as `user`.
    ColliderId near = s.world.createCollider(d, p, 42);
    p.position = {0, 0, 20};
    s.world.createCollider(ColliderDesc::box({2, 2, 2}), p);
    auto hit = s.world.raycast({0, 0, 0}, {0, 0, 2});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near);
    EXPECT_EQ(hit->user, 42u);
    EXPECT_NEAR(hit->distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hit->point.z, 9.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-5f);
    EXPECT_EQ(hit->material.dynamicFriction, 0.3f);
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, 1}, 8.9f));
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, -1}));
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, 0})) << "no direction, no ray";
}

// Rays come down 0.1 off the axis, where the surface is slightly below its top. On the unit sphere
// that gives y = sqrt(1 - 0.01), about 0.995, and a normal with x = 0.1. The capsule's total
// height is 2, so its upper cap is centred at 0.5 and is met at 0.5 + sqrt(0.25 - 0.01), about
// 0.990. The 1e-4 tolerance leaves no room for a faceted or padded shape.
TEST(PhysicsQueries, CurvedShapesAreHitExactly) {
    PhysicsScene s;
    Pose p;
    s.world.createCollider(ColliderDesc::sphere(1), p);
    p.position = {10, 0, 0};
    s.world.createCollider(ColliderDesc::capsule(0.5f, 2), p);
    auto sphere = s.world.raycast({0.1f, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(sphere);
    EXPECT_NEAR(sphere->point.y, std::sqrt(1 - 0.01f), 1e-4f);
    EXPECT_NEAR(sphere->normal.x, 0.1f, 1e-4f);
    auto capsule = s.world.raycast({10.1f, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(capsule);
    EXPECT_NEAR(capsule->point.y, 0.5f + std::sqrt(0.25f - 0.01f), 1e-4f);
}

TEST(PhysicsQueries, LayerMasksAreOneWay) {
    PhysicsScene s;
    ColliderId ignored = onLayer(s, ColliderDesc::box({2, 2, 2}), {0, 0, 5}, kIgnoreRaycastLayer);
    ColliderId top = onLayer(s, ColliderDesc::box({2, 2, 2}), {0, 0, 10}, 31);
    ColliderId plain = onLayer(s, ColliderDesc::box({2, 2, 2}), {0, 0, 15}, 0);
    // A miss becomes a default ColliderId, which lets the empty mask 0 be checked with the same
    // comparison as the hits.
    auto first = [&](std::uint32_t mask) {
        auto h = s.world.raycast({0, 0, 0}, {0, 0, 1}, kInfiniteDistance, mask);
        return h ? h->collider : ColliderId{};
    };
    EXPECT_EQ(first(kDefaultRaycastLayers), top) << "layer 2 is skipped by default";
    EXPECT_EQ(first(1u << kIgnoreRaycastLayer), ignored);
    EXPECT_EQ(first(1u << 31), top);
    EXPECT_EQ(first(1u << 0), plain);
    EXPECT_EQ(first(0), ColliderId{});
}

// The trigger stands in front of the wall, so it hides the wall by default; with Ignore the ray
// must carry on through it and not just report a miss.
TEST(PhysicsQueries, TriggersAreHitUnlessIgnored) {
    PhysicsScene s;
    ColliderId trigger = onLayer(s, ColliderDesc::box({2, 2, 2}), {0, 0, 5}, 0, true);
    ColliderId wall = onLayer(s, ColliderDesc::box({2, 2, 2}), {0, 0, 10}, 0);
    EXPECT_EQ(s.world.raycast({0, 0, 0}, {0, 0, 1})->collider, trigger);
    EXPECT_EQ(
        s.world
            .raycast({0, 0, 0}, {0, 0, 1}, kInfiniteDistance, kDefaultRaycastLayers, QueryTriggers::Ignore)
            ->collider,
        wall);
}

// The start (0.1, 0.2, 0) is inside all three shapes, the narrowest being the capsule with radius
// 0.5. The ray must pass out of its container without a hit and go on to the box below, whose top
// is at y = -4.
TEST(PhysicsQueries, RayStartingInsideAColliderIgnoresIt) {
    for (ColliderDesc inside :
         {ColliderDesc::box({2, 2, 2}), ColliderDesc::sphere(1), ColliderDesc::capsule(0.5f, 2)}) {
        PhysicsScene s;
        ColliderId container = s.world.createCollider(inside);
        Pose p;
        p.position = {0, -5, 0};
        ColliderId below = s.world.createCollider(ColliderDesc::box({2, 2, 2}), p);
        auto hit = s.world.raycast({0.1f, 0.2f, 0}, {0, -1, 0});
        ASSERT_TRUE(hit) << int(inside.shape);
        EXPECT_EQ(hit->collider, below) << int(inside.shape);
        EXPECT_NE(hit->collider, container);
    }
}

// The controller's centre starts half its height plus its skin above the ground at y = 0, so this
// 1.11 long ray arrives only while that sum is no larger. Its own capsule surrounds the start and
// must not be reported.
TEST(PhysicsQueries, GroundProbeFromInsideAControllerFindsTheGround) {
    PhysicsScene s;
    ColliderDesc d = ColliderDesc::box({20, 1, 20});
    d.material.dynamicFriction = 0.25f;
    Pose p;
    p.position = {0, -0.5f, 0};
    ColliderId ground = s.world.createCollider(d, p);
    ControllerHandle cc = s.controller({0, 0, 0});
    auto hit = s.world.raycast(cc.position(), {0, -1, 0}, 1.0f + 0.08f + 0.03f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ground);
    EXPECT_EQ(hit->material.dynamicFriction, 0.25f);
}

// With no distance given, the ray still has to reach a face at 4999. Floats near 5000 are about
// 0.0005 apart, hence the looser tolerance here. The upward ray meets nothing and must still end
// in a miss.
TEST(PhysicsQueries, LongAndEndlessRays) {
    PhysicsScene s;
    Pose p;
    p.position = {0, 0, 5000};
    ColliderId far = s.world.createCollider(ColliderDesc::box({2, 2, 2}), p);
    auto hit = s.world.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, far);
    EXPECT_NEAR(hit->distance, 4999.0f, 1e-2f);
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, 1}, 4000));
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 1, 0}));
}

// gridMesh winds its triangles to face +y, so the same spot is hit from above and missed from
// below. The point (0.3, 0.7) lies inside one triangle of a 2.5 wide cell, clear of shared edges.
TEST(PhysicsQueries, MeshesAreHitFromTheFrontOnly) {
    PhysicsScene s;
    MeshData grid = gridMesh(4, 10);
    ColliderId floor = s.world.createCollider(ColliderDesc::triangleMesh(grid));
    auto down = s.world.raycast({0.3f, 5, 0.7f}, {0, -1, 0});
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider, floor);
    EXPECT_NEAR(down->normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(down->distance, 5.0f, 1e-4f);
    EXPECT_FALSE(s.world.raycast({0.3f, -5, 0.7f}, {0, 1, 0}));
}

// Boxes are created at 30, 10 and 20, so creation order differs from distance order and the
// expected ids run 1, 2, 0. The ray meets the mesh at its middle vertex, which six triangles
// share, yet the mesh may appear once only. A limit of 25 keeps the faces at 9 and 19 and drops
// those at 29 and 40.
TEST(PhysicsQueries, RaycastAllIsSortedWithOneHitPerCollider) {
    PhysicsScene s;
    std::vector<ColliderId> ids;
    for (float z : {30.0f, 10.0f, 20.0f}) {
        Pose p;
        p.position = {0, 0, z};
        ids.push_back(s.world.createCollider(ColliderDesc::box({2, 2, 2}), p));
    }
    Pose meshPose;
    meshPose.position = {0, 0, 40};
    meshPose.rotation = angleAxis(-90, {1, 0, 0});  // grid faces −z, towards the ray
    MeshData grid = gridMesh(8, 4);
    ColliderId mesh = s.world.createCollider(ColliderDesc::triangleMesh(grid), meshPose);
    std::vector<QueryHit> hits = s.world.raycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, ids[1]);
    EXPECT_EQ(hits[1].collider, ids[2]);
    EXPECT_EQ(hits[2].collider, ids[0]);
    EXPECT_EQ(hits[3].collider, mesh);
    EXPECT_NEAR(hits[0].distance, 9.0f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 40.0f, 1e-3f);
    EXPECT_EQ(s.world.raycastAll({0, 0, 0}, {0, 0, 1}, 25).size(), 2u);
}

// The second argument is an end point, not a direction: a line ending at z = 8.9 stops before the
// face at 9.
TEST(PhysicsQueries, Linecast) {
    PhysicsScene s;
    Pose p;
    p.position = {0, 0, 10};
    ColliderId wall = s.world.createCollider(ColliderDesc::box({2, 2, 2}), p);
    auto hit = s.world.linecast({0, 0, 0}, {0, 0, 20});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, wall);
    EXPECT_NEAR(hit->point.z, 9.0f, 1e-4f);
    EXPECT_FALSE(s.world.linecast({0, 0, 0}, {0, 0, 8.9f}));
    EXPECT_FALSE(s.world.linecast({5, 0, 0}, {5, 0, 20}));
}

TEST(PhysicsQueries, OverlapSphereFindsEveryTouchingShape) {
    PhysicsScene s;
    ColliderId solid = onLayer(s, ColliderDesc::box({2, 2, 2}), {2, 0, 0}, 0);
    ColliderId trigger = onLayer(s, ColliderDesc::sphere(0.5f), {-1.8f, 0, 0}, 0, true);
    ColliderId hidden = onLayer(s, ColliderDesc::box({1, 1, 1}), {0, 1.5f, 0}, kIgnoreRaycastLayer);
    ControllerHandle cc = s.world.createController({}, {0, 0, -2.0f});
    Pose far;
    far.position = {0, 0, 10};
    s.world.createCollider(ColliderDesc::box({1, 1, 1}), far);
    // Turned 45°, this box's bounding box reaches the sphere but its faces stay 0.2 away.
    Pose turned;
    turned.position = {0, 0, 2.6f};
    turned.rotation = angleAxis(45, {0, 1, 0});
    s.world.createCollider(ColliderDesc::box({1, 1, 1}), turned);

    std::vector<ColliderId> found = s.world.overlapSphere({0, 0, 0}, 1.5f);
    // Results come back in ascending id order, so every expected list is sorted before comparing.
    // `hidden` belongs here because, unlike a raycast, the overlap does not skip layer 2 by
    // default.
    std::vector<ColliderId> expected = {solid, trigger, hidden, cc.collider()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    std::vector<ColliderId> solids =
        s.world.overlapSphere({0, 0, 0}, 1.5f, kDefaultRaycastLayers, QueryTriggers::Ignore);
    expected = {solid, cc.collider()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(solids, expected);
    // The probe is centred inside the solid box, so only its being disabled can make the result
    // empty. It is enabled again because the buffer checks below expect it.
    s.world.setEnabled(solid, false);
    EXPECT_EQ(s.world.overlapSphere({2, 0, 0}, 0.1f).size(), 0u);
    s.world.setEnabled(solid, true);

    // Into a caller's buffer: the same answer, stale entries cleared, its memory reused.
    std::vector<ColliderId> buffer{ColliderId{99, 99}};
    s.world.overlapSphere({0, 0, 0}, 1.5f, buffer);
    expected = {solid, trigger, hidden, cc.collider()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buffer, expected);
    // Taken after the first call has grown the buffer to four ids; the next answer has two, so it
    // fits and the address must not change.
    const ColliderId* memory = buffer.data();
    s.world.overlapSphere({0, 0, 0}, 1.5f, buffer, kDefaultRaycastLayers, QueryTriggers::Ignore);
    expected = {solid, cc.collider()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(buffer.data(), memory);
    // A negative radius finds nothing, but must still clear the ids left from the call before.
    s.world.overlapSphere({0, 0, 0}, -1, buffer);
    EXPECT_TRUE(buffer.empty());
}

TEST(PhysicsQueries, OverlapSphereIsExactForEveryShape) {
    PhysicsScene s;
    MeshData grid = gridMesh(4, 10);  // a flat mesh at y = 0
    Pose meshAt;
    meshAt.position = {0, 0, 0};
    meshAt.scale = {2, 1, 2};
    ColliderId mesh = s.world.createCollider(ColliderDesc::triangleMesh(grid), meshAt);
    Pose capsuleAt;
    capsuleAt.position = {30, 0, 0};
    capsuleAt.rotation = angleAxis(90, {0, 0, 1});  // lying along x
    ColliderId capsule = s.world.createCollider(ColliderDesc::capsule(0.5f, 4), capsuleAt);
    Pose sphereAt;
    sphereAt.position = {-30, 0, 0};
    ColliderId sphere = s.world.createCollider(ColliderDesc::sphere(1), sphereAt);
    struct Case {
        Vec3 centre;
        float radius;
        std::vector<ColliderId> found;
    };
    // Cases come in near pairs around a touching distance. Above the capsule's side, 0.95 leaves a
    // gap of 0.45, within the radius 0.5, while 1.05 leaves 0.55. At (32.4, 0.7) the cap centred
    // at x = 31.5 is about 1.14 away, so its surface is 0.64 off and missed, though the capsule's
    // bounding box is only 0.45 away.
    const Case cases[] = {
        {{3, 0.9f, 3}, 1.0f, {mesh}},                                         // 0.9 above the mesh
        {{3, 1.1f, 3}, 1.0f, {}},          {{31.9f, 0, 0}, 0.1f, {capsule}},  // inside the capsule's far cap
        {{30, 0.95f, 0}, 0.5f, {capsule}}, {{30, 1.05f, 0}, 0.5f, {}},
        {{32.4f, 0.7f, 0}, 0.5f, {}},  // off the cap's rounded edge, though inside its box
        {{-30, 1.9f, 0}, 1.0f, {sphere}},  {{-30, 0, 2.1f}, 1.0f, {}},
    };
    for (const Case& c : cases) {
        std::vector<ColliderId> found;
        s.world.overlapSphere(c.centre, c.radius, found);
        EXPECT_EQ(found, c.found) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
    }
}

// Screen y runs downwards from the top, and an unturned camera looks along +z. The last part feeds
// such a ray to a raycast, so the two must agree on what a 90° yaw means.
TEST(PhysicsQueries, ScreenPointToRay) {
    RayCamera cam;
    cam.verticalFov = 90;
    cam.screenSize = {200, 100};
    Ray centre = Simulation::screenPointToRay(cam, {100, 50});
    EXPECT_NEAR(glm::length(centre.direction - Vec3(0, 0, 1)), 0.0f, 1e-6f);
    // Top-left: left and up; the half-height spans 45°, the half-width twice that tangent.
    Ray corner = Simulation::screenPointToRay(cam, {0, 0});
    EXPECT_NEAR(glm::length(corner.direction - glm::normalize(Vec3(-2, 1, 1))), 0.0f, 1e-6f);

    PhysicsScene s;
    Pose p;
    p.position = {10, 0, 0};
    ColliderId box = s.world.createCollider(ColliderDesc::box({2, 2, 2}), p);
    cam.rotation = fromEuler(0, 90, 0);  // looking along +x
    Ray ray = Simulation::screenPointToRay(cam, {100, 50});
    auto hit = s.world.raycast(ray.origin, ray.direction);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, box);
    EXPECT_NEAR(hit->distance, 9.0f, 1e-4f);
}

}  // namespace wf::test
