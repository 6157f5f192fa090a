/*
 * Exercises the collider life cycle from creation to removal through a small scene wrapper: id
 * reuse, rejected descriptions, scaling, changes to a live collider, group filtering and
 * repeatability. Each test builds its own scene, so no state passes from one to the next. Tests
 * that look at events call step first and drain afterwards, once per frame. The repeatability test
 * runs one scripted scene twice and compares the recorded numbers.
 */
#include "tests/engine/physics/sim/PhysicsScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace wf::test {

// The second collider takes over the first one's index, yet the two ids compare unequal, so an
// index alone does not identify a collider. With a stale id, pose and setPose throw while
// destroyCollider does nothing; the repeated destroy must leave the new occupant of the slot
// valid.
TEST(Simulation, RemovedIdsStayInvalidWhenSlotsAreReused) {
    PhysicsScene s;
    ColliderId first = s.world.createCollider(ColliderDesc::box({1, 1, 1}), {}, 7);
    EXPECT_TRUE(s.world.isValid(first));
    EXPECT_EQ(s.world.userData(first), 7u);
    s.world.destroyCollider(first);
    ColliderId second = s.world.createCollider(ColliderDesc::box({1, 1, 1}));
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    EXPECT_FALSE(s.world.isValid(first));
    EXPECT_FALSE(s.world.isAlive(first));
    EXPECT_THROW(s.world.pose(first), std::out_of_range);
    EXPECT_THROW(s.world.setPose(first, {}), std::out_of_range);
    s.world.destroyCollider(first);  // already gone: nothing happens
    EXPECT_TRUE(s.world.isValid(second));
    EXPECT_FALSE(s.world.isValid(ColliderId{}));
}

TEST(Simulation, RejectsBadInputWithReasons) {
    PhysicsScene s;
    // Runs the call and returns the text of its invalid_argument, or "no error", which contains
    // none of the fragments searched for below. Any other exception type escapes and fails the
    // test.
    auto message = [&](auto&& f) {
        try {
            f();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    ColliderDesc layer = ColliderDesc::box({1, 1, 1});
    layer.layer = 32;
    EXPECT_NE(message([&] { s.world.createCollider(layer); }).find("layer 32"), std::string::npos);
    EXPECT_NE(message([&] {
                  s.world.createCollider(ColliderDesc::box({1, -1, 1}));
              }).find("box"),
              std::string::npos);
    EXPECT_NE(message([&] { s.world.createCollider(ColliderDesc::sphere(-1)); }).find("sphere"),
              std::string::npos);

    MeshData broken;
    broken.path = "levels/cave.glb";
    broken.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three positions allow indices 0 to 2, so the 3 is out of range. The message must give the
    // place of the bad entry in the list, 2, and not its value.
    broken.indices = {0, 1, 3};
    std::string why = message([&] { s.world.createCollider(ColliderDesc::triangleMesh(broken)); });
    EXPECT_NE(why.find("levels/cave.glb"), std::string::npos) << why;
    EXPECT_NE(why.find("index 2"), std::string::npos) << why;
    // Both indices are in range here; only the count, which is not a multiple of three, is wrong.
    broken.indices = {0, 1};
    EXPECT_NE(
        message([&] { s.world.createCollider(ColliderDesc::triangleMesh(broken)); }).find("whole triangles"),
        std::string::npos);
    ColliderDesc noMesh;
    noMesh.shape = ColliderShape::Mesh;
    EXPECT_NE(message([&] { s.world.createCollider(noMesh); }).find("no mesh"), std::string::npos);
    EXPECT_THROW(s.world.step(0), std::invalid_argument);
    EXPECT_EQ(s.world.raycast({0, 0, 0}, {0, 0, 1}), std::nullopt) << "nothing half-made stays behind";
}

TEST(Simulation, PoseScaleResizesShapes) {
    PhysicsScene s;
    Pose p;
    p.scale = {2, 1, 3};
    ColliderId box = s.world.createCollider(ColliderDesc::box({1, 1, 1}, {0, 0, 1}), p);
    Vec3 lo, hi;
    s.world.bounds(box, lo, hi);
    EXPECT_NEAR(hi.x, 1.0f, 1e-3f);
    EXPECT_NEAR(hi.z, 3 + 1.5f, 1e-3f);  // the centre scales too
    // The scale applies to the described size, not to the current one: the half width returns from
    // 1.0 to 0.5. Were scales multiplied up, a scale of 1 would leave it at 1.0.
    p.scale = {1, 1, 1};
    s.world.setPose(box, p);
    s.world.bounds(box, lo, hi);
    EXPECT_NEAR(hi.x, 0.5f, 1e-3f);

    Pose q;
    q.position = {10, 0, 0};
    q.scale = {1, 3, 2};
    ColliderId sphere = s.world.createCollider(ColliderDesc::sphere(0.5f), q);
    s.world.bounds(sphere, lo, hi);
    // Scales of 1, 3 and 2 give a radius of 0.5 × 3 = 1.5, hence a width of 3 even along x, whose
    // own scale is 1.
    EXPECT_NEAR(hi.x - lo.x, 3.0f, 1e-3f);  // the largest scale sets the radius

    MeshData grid = gridMesh(2, 2);
    Pose m;
    m.position = {0, -2, 0};
    m.scale = {10, 1, 10};
    s.world.createCollider(ColliderDesc::triangleMesh(grid), m);
    auto hit = s.world.raycast({8, 5, 8}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, -2.0f, 1e-4f);
}

TEST(Simulation, ChangingADescriptionTakesEffect) {
    PhysicsScene s;
    s.floor();
    ColliderId door = s.box({0, 1, 3}, {4, 2, 0.5f});
    ControllerHandle cc = s.controller({0, 0, 0});
    cc.move({0, -0.1f, 5});
    EXPECT_LT(cc.position().z, 3.0f);
    ColliderDesc open = ColliderDesc::box({4, 2, 0.5f});
    open.isTrigger = true;
    open.layer = 5;
    // The id stays the same and no pose is passed, so the door changes in place. The next move
    // starts where the door stopped the controller, short of z = 3, and can pass 5 only by going
    // through it.
    s.world.setDesc(door, open);
    EXPECT_TRUE(s.world.isTrigger(door));
    EXPECT_EQ(s.world.layer(door), 5);
    cc.move({0, -0.1f, 5});
    EXPECT_GT(cc.position().z, 5.0f) << "a trigger no longer blocks";
    s.world.setMaterial(door, PhysicMaterial{0.1f, 0.2f, 0.3f});
    EXPECT_EQ(s.world.material(door).bounciness, 0.3f);
}

namespace {

/// Bodies tumbling, controllers walking through triggers: a digest of everything that happened.
std::vector<float> runScene() {
    PhysicsScene s;
    s.floor();
    s.ramp(20, 5, 10);
    ColliderDesc t = ColliderDesc::box({3, 3, 3});
    t.isTrigger = true;
    Pose tp;
    tp.position = {0, 1.5f, 4};
    s.world.createCollider(t, tp);
    std::vector<ColliderId> bodies;
    for (int i = 0; i < 8; ++i) {
        Pose p;
        // Four columns along x, two bodies in each: body 4 starts at x = -1.5, y = 7, straight
        // above body 0 at y = 3, so the later ones come down on the earlier.
        p.position = {float(i % 4) - 1.5f, 3.0f + float(i), 8};
        p.rotation = angleAxis(float(i) * 17, {1, 1, 0});
        ColliderId id = s.world.createCollider(
            i % 2 ? ColliderDesc::sphere(0.4f) : ColliderDesc::box({0.7f, 0.7f, 0.7f}), p);
        s.world.setBody(id, {});
        bodies.push_back(id);
    }
    std::vector<Walker> walkers;
    for (int i = 0; i < 3; ++i) walkers.push_back(Walker{s.controller({float(i) * 2 - 2, 0, 0})});
    std::vector<float> digest;
    for (int frame = 0; frame < 150; ++frame) {
        for (std::size_t i = 0; i < walkers.size(); ++i) walkers[i].frame({0.3f * float(i), 0, 2});
        s.world.step();
        for (const PhysicsEvent& e : s.drain()) {
            digest.push_back(float(e.type));
            digest.push_back(float(e.a.index));
            digest.push_back(float(e.b.index));
        }
    }
    for (ColliderId id : bodies) {
        Pose p = s.world.pose(id);
        digest.insert(digest.end(), {p.position.x, p.position.y, p.position.z, p.rotation.w, p.rotation.x});
    }
    for (const Walker& w : walkers) {
        Vec3 p = w.cc.position();
        digest.insert(digest.end(), {p.x, p.y, p.z});
    }
    return digest;
}

}  // namespace

TEST(Simulation, CollidersOfOneGroupNeverMeet) {
    // A body's own parts: a dynamic box, a kinematic sphere riding in it and a trigger around
    // both; and a controller passing through a wall of its own group but not another one.
    PhysicsScene s;
    s.floor();
    // Takes the description by value, so a temporary can be given its group within the
    // createCollider call.
    auto inGroup = [](ColliderDesc d, std::uint64_t group) {
        d.group = group;
        return d;
    };
    Pose at;
    at.position = {0, 0.5f, 0};
    ColliderId box = s.world.createCollider(inGroup(ColliderDesc::box({1, 1, 1}), 7), at);
    s.world.setBody(box, {});
    ColliderId ball = s.world.createCollider(inGroup(ColliderDesc::sphere(0.4f), 7), at);
    BodyDesc kinematic;
    kinematic.isKinematic = true;
    s.world.setBody(ball, kinematic);
    ColliderDesc zone = inGroup(ColliderDesc::sphere(2), 7);
    zone.isTrigger = true;
    ColliderId around = s.world.createCollider(zone, at);
    for (int i = 0; i < 30; ++i) {
        s.world.step();
        for (const PhysicsEvent& e : s.drain()) {
            // Only events with both sides among the three parts are failures; a part may still
            // report one with the floor.
            auto part = [&](ColliderId id) { return id == box || id == ball || id == around; };
            EXPECT_FALSE(part(e.a) && part(e.b)) << int(e.type) << ": " << e.a.index << " " << e.b.index;
        }
    }
    EXPECT_NEAR(s.world.pose(box).position.x, 0, 1e-4f) << "not pushed out of its own sphere";
    EXPECT_NEAR(s.world.pose(box).position.y, 0.5f, 0.01f);

    CharacterControllerDesc mover;
    mover.group = 9;
    Pose wallAt;
    wallAt.position = {10, 1, 2};
    s.world.createCollider(inGroup(ColliderDesc::box({4, 2, 0.5f}), 9), wallAt);
    wallAt.position = {10, 1, 4};
    s.world.createCollider(ColliderDesc::box({4, 2, 0.5f}), wallAt);
    ControllerHandle cc = s.world.createController(mover, {10, 1.1f, 0});
    cc.move({0, 0, 5});
    // The second wall's near face is at 4 - 0.25 = 3.75, and the controller's 0.5 and its skin
    // come off that. The first wall, at z = 2, would have held it near 1.25.
    EXPECT_NEAR(cc.position().z, 4 - 0.25f - 0.5f - mover.skinWidth, 1e-3f)
        << "stopped by the second wall only";
}

TEST(Simulation, SameInputsGiveTheSameResults) {
    std::vector<float> a = runScene();
    std::vector<float> b = runScene();
    // Must stop the test on a mismatch, since memcmp reads a.size() floats from both buffers. The
    // comparison is bit for bit, with no tolerance: even 0 and -0 would count as different.
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace wf::test
