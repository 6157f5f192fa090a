// The CharacterController component: moves at once, the per-contact hook, teleports, and what
// the rest of the world sees of it.

#include "engine/core/Core.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsProbe.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace wf {
namespace {

using test::PhysicsProbe;

// The floor's top is at y 0. The wall's near face is at z 2.5 and its far face at 3.5; the trigger
// zone fills x 4.5 to 5.5. The player starts at y 1.08, which is half its height of 2 plus the
// 0.08 skin, so it already stands where a downward move would leave it.
constexpr const char* kScene = R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
    {"name": "Wall", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "fields": {"size": [10, 2, 1]}}]},
    {"name": "Zone", "position": [5, 1, 0], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [1, 2, 10]}}]},
    {"name": "Player", "position": [0, 1.08, 0], "components": [{"type": "CharacterController"}, {"type": "PhysicsProbe"}]}]})";

TEST(CharacterController, MoveRunsAtOnceWritesTheTransformAndReportsEachContactDuringIt) {
    TestWorld w;
    w.load(kScene);
    auto& cc = w.component<CharacterController>("Player");
    auto& probe = w.component<PhysicsProbe>("Player");
    Transform& t = w.object("Player").transform();
    w.step();  // a frame time for velocity()

    // Down onto the floor: stops a skin above it.
    EXPECT_EQ(cc.move({0, -0.5f, 0}), unsigned(CollidedBelow));
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(t.position().y, 1 + cc.skinWidth, 1e-3f) << "written without a physics step";
    ASSERT_FALSE(probe.hits.empty()) << "called during the move";
    // The first hit is the floor, as nothing else is within reach of a straight downward move from
    // the start.
    const ControllerColliderHit& floor = probe.hits[0];
    EXPECT_EQ(floor.controller, &cc);
    EXPECT_EQ(floor.collider, w.object("Floor").getComponent<Collider>().get());
    EXPECT_EQ(&floor.gameObject(), &w.object("Floor"));
    EXPECT_EQ(&floor.transform(), &w.object("Floor").transform());
    EXPECT_NEAR(floor.normal.y, 1, 1e-3f);
    EXPECT_NEAR(floor.point.y, 0, 1e-3f);
    // The direction is of unit length although the motion asked for was just 0.5 long.
    EXPECT_NEAR(floor.moveDirection.y, -1, 1e-5f);

    // Into the wall: slides to a skin away and reports the side.
    probe.hits.clear();
    // Kept so that the velocity can be checked against the distance really covered, not the 5 that
    // was asked for.
    const float z0 = t.position().z;
    // The small downward part presses the capsule onto the floor, which is why CollidedBelow is
    // expected together with CollidedSides.
    const unsigned flags = cc.move({0, -0.1f, 5});
    EXPECT_EQ(flags, unsigned(CollidedSides | CollidedBelow));
    EXPECT_EQ(cc.collisionFlags(), flags);
    // The near face at 2.5, less the radius 0.5 and the skin 0.08, leaves the centre at z 1.92.
    EXPECT_NEAR(t.position().z, 2.5f - 0.5f - cc.skinWidth, 1e-3f);
    EXPECT_NEAR(cc.velocity().z, (t.position().z - z0) / w->time().deltaTime, 1e-2f);
    // Without this flag the checks inside the loop would pass unnoticed if the wall had not been
    // reported at all.
    bool sawWall = false;
    for (const ControllerColliderHit& h : probe.hits)
        if (h.collider->gameObject().name() == "Wall") {
            sawWall = true;
            // The normal points from the wall back at the player, and the contact lies on the
            // wall's face rather than on the skin around the capsule.
            EXPECT_NEAR(h.normal.z, -1, 1e-3f);
            EXPECT_NEAR(h.point.z, 2.5f, 1e-3f);
        }
    EXPECT_TRUE(sawWall);

    // Through the trigger: never blocked, never reported.
    probe.hits.clear();
    // Back to the start, so the way along x passes the zone with the wall 2 units clear of the
    // capsule's side.
    t.setPosition({0, 1.08f, 0});
    cc.move({8, -0.1f, 0});
    // The full 8 units are covered, right through the zone and out at its far side.
    EXPECT_NEAR(t.position().x, 8, 1e-3f);
    for (const ControllerColliderHit& h : probe.hits) EXPECT_NE(h.collider->gameObject().name(), "Zone");
}

TEST(CharacterController, SettingTheTransformTeleportsTheCapsule) {
    TestWorld w;
    w.load(kScene);
    auto& cc = w.component<CharacterController>("Player");
    Transform& t = w.object("Player").transform();
    t.setPosition({0, 1.08f, 5});  // beyond the wall
    // Had the controller kept its old place, the move would have started at z 0 and ended at 1
    // instead of 6.
    cc.move({0, -0.1f, 1});
    EXPECT_NEAR(t.position().z, 6, 1e-3f) << "moved from the new place, not blocked by the wall";
    auto hit = physicsOf(w.world()).raycast({0, 1, 10}, {0, 0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &cc) << "queries see the capsule";
    // The ray comes from z 10 and meets the capsule's far side, the centre at 6 plus the radius
    // 0.5.
    EXPECT_NEAR(hit->point.z, 6.5f, 1e-3f);
    // The sphere reaches from z 6.4 to 7.6 and down to y 0.4, so it dips 0.1 into the capsule but
    // touches neither wall nor floor.
    const auto near = physicsOf(w.world()).overlapSphere({0, 1, 7}, 0.6f);
    EXPECT_EQ(near, std::vector<Collider*>{&cc});

    // Under a parent: the parent's move carries it too.
    GameObject& boat = w->createObject("Boat");
    boat.transform().setPosition({10, 0, 10});
    // The player keeps its world position here, which makes its local x -10 under a parent at 10.
    // When the parent goes to 12 the player is at 2, and its z stays 6.
    t.setParent(&boat.transform());
    boat.transform().setPosition({12, 0, 10});
    // No sideways motion is asked for, so what is checked next is purely the place inherited from
    // the parent.
    cc.move({0, -0.1f, 0});
    EXPECT_NEAR(t.position().x, 2, 1e-3f);
    EXPECT_NEAR(t.position().z, 6, 1e-3f);
}

TEST(CharacterController, ANullReferenceInTheHookIsCaughtAndTheMoveCompletes) {
    TestWorld w;
    // The first probe fails with a null reference in each hit callback; the second, on the same
    // object, just records. The player starts 0.42 above its resting height, so a move of 1 down
    // has to reach the floor.
    w.load(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
        {"name": "Player", "position": [0, 1.5, 0], "components": [{"type": "CharacterController"},
            {"type": "PhysicsProbe", "fields": {"actOn": "hit", "action": "null"}}, {"type": "PhysicsProbe"}]}]})");
    auto& cc = w.component<CharacterController>("Player");
    EXPECT_EQ(cc.move({0, -1, 0}), unsigned(CollidedBelow));
    const auto probes = w.object("Player").getComponents<PhysicsProbe>();
    // The failing probe still lists its hits, so it records each one before it fails.
    ASSERT_FALSE(probes[0]->hits.empty());
    // One message for each hit: the exception is caught per call, and a failing hook is called
    // again for the next contact.
    EXPECT_EQ(
        w.logCount(
            "NullReferenceException in PhysicsProbe.onControllerColliderHit on 'Player': field 'unset'"),
        int(probes[0]->hits.size()));
    // The exception must not cut the move short; the capsule still ends a skin above the floor and
    // the transform is written.
    EXPECT_NEAR(w.object("Player").transform().position().y, 1 + cc.skinWidth, 1e-3f);
    EXPECT_EQ(probes[1]->hits.size(), probes[0]->hits.size()) << "the next component still hears";
}

TEST(CharacterController, AControllerThatIsNotEnabledOrAMotionThatIsNotFiniteDoesNotMove) {
    TestWorld w;
    w.load(kScene);
    auto& cc = w.component<CharacterController>("Player");
    Transform& t = w.object("Player").transform();
    cc.setEnabled(false);
    EXPECT_EQ(cc.move({0, 0, 1}), unsigned(CollidedNone));
    // A second refused move, to show that the message below is logged once and not per call.
    cc.move({0, 0, 1});
    EXPECT_EQ(t.position().z, 0);
    EXPECT_EQ(
        w.logCount("CharacterController.move on 'Player': the controller is not enabled on an active object"),
        1);
    // At z 0 the capsule would be in the ray's way, so reaching the wall proves it has left the
    // physics world.
    EXPECT_EQ(physicsOf(w.world()).raycast({0, 1, -10}, {0, 0, 1})->collider->gameObject().name(), "Wall")
        << "out of the world";
    cc.setEnabled(true);
    // Enabling it again is enough for moves to work, with no physics step in between.
    cc.move({0, 0, 1});
    EXPECT_NEAR(t.position().z, 1, 1e-3f);
    // One NaN component refuses the whole motion: the valid 1 along z is dropped too, so no NaN
    // can reach the transform.
    EXPECT_EQ(cc.move({0, std::nanf(""), 1}), unsigned(CollidedNone));
    EXPECT_TRUE(w.logged("CharacterController.move on 'Player': the motion is not finite"));
    EXPECT_NEAR(t.position().z, 1, 1e-3f);
}

TEST(CharacterController, ItsObjectsOtherCollidersAreItsOwn) {
    // A trigger and a solid bumper on the player's object: the moves pass through them and they
    // never meet the capsule.
    TestWorld w;
    // The solid bumper spans z 0.35 to 0.85 ahead of the player's centre, so it sticks out past
    // the capsule's 0.5 and overlaps it. The player's own trigger surrounds the middle of the
    // capsule.
    w.load(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
        {"name": "Coin", "position": [0, 1, 2.3], "components": [{"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}}]},
        {"name": "Player", "position": [0, 1.08, 0], "components": [{"type": "CharacterController"},
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 1}},
            {"type": "BoxCollider", "fields": {"center": [0, 0, 0.6], "size": [0.5, 0.5, 0.5]}}, {"type": "PhysicsProbe"}]}]})");
    auto& cc = w.component<CharacterController>("Player");
    for (int i = 0; i < 10; ++i) {
        cc.move({0, -0.1f, 0.2f});
        w.step();
    }
    // Ten moves of 0.2 arrive in full; a bumper that blocked its own capsule would have held the
    // player back.
    EXPECT_NEAR(w.object("Player").transform().position().z, 2, 1e-3f);
    auto& probe = w.component<PhysicsProbe>("Player");
    // The coin spans z 2.0 to 2.6 and the capsule ends reaching to 2.5, so the player walks into
    // it and stays there. Further steps inside it must not add another enter.
    EXPECT_EQ(probe.count("enter Coin"), 1);
    EXPECT_EQ(probe.count("enter Player"), 0);
    for (const ControllerColliderHit& h : probe.hits) EXPECT_NE(h.collider->gameObject().name(), "Player");
}

TEST(CharacterController, QueriesRightAfterMovesSeeWhatRidesOnItAndWhatMovedBefore) {
    // Moves skip the scan for moved colliders when only the controller itself moved: a collider
    // on a child, one on its own object and one moved elsewhere before the move must all be seen.
    TestWorld w;
    // Hat and the player's trigger are unit boxes centred 2 above their objects, at y 3.08. They
    // begin at 2.58, well above the capsule tops at 2.08, so rays at y 3 can hit nothing but the
    // boxes.
    w.load(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
        {"name": "Crate", "position": [-10, 0.5, 0], "components": [{"type": "BoxCollider"}]},
        {"name": "Walker", "position": [10, 1.08, 0], "components": [{"type": "CharacterController"}],
            "children": [{"name": "Hat", "position": [0, 2, 0], "components": [{"type": "BoxCollider"}]}]},
        {"name": "Player", "position": [0, 1.08, 0], "components": [{"type": "CharacterController"},
            {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 2, 0]}}]}]})");
    Physics& physics = physicsOf(w.world());
    // Covers z -5 to 5 at the given x and y and gives an empty name when nothing is hit.
    auto hitAt = [&](float x, float y) {
        auto h = physics.raycast({x, y, -5}, {0, 0, 1}, 10);
        return h && h->collider ? h->collider->gameObject().name() : std::string();
    };
    auto& walker = w.component<CharacterController>("Walker");
    auto& player = w.component<CharacterController>("Player");
    EXPECT_EQ(hitAt(10, 3), "Hat");
    for (int i = 0; i < 3; ++i) {
        walker.move({1, -0.1f, 0});
        player.move({1, -0.1f, 0});
    }
    // Three moves of 1 bring Walker from x 10 to 13 and the player from 0 to 3. The old places are
    // checked too, as a stale copy there would be just as wrong.
    EXPECT_EQ(hitAt(13, 3), "Hat");
    EXPECT_EQ(hitAt(10, 3), "");
    EXPECT_EQ(hitAt(3, 3.08f), "Player");
    EXPECT_EQ(hitAt(0, 3.08f), "");

    // Changed before the moves and not queried in between: the moves must not swallow the crate's
    // pending change.
    w.object("Crate").transform().setPosition({-20, 0.5f, 0});
    player.move({1, -0.1f, 0});
    walker.move({1, -0.1f, 0});
    EXPECT_EQ(hitAt(-20, 0.5f), "Crate");
    EXPECT_EQ(hitAt(-10, 0.5f), "");
    EXPECT_EQ(hitAt(14, 3), "Hat");
}

TEST(CharacterController, RigidBodiesLandOnItAndTriggersSeeIt) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
        {"name": "Player", "position": [0, 1.08, 0], "components": [{"type": "CharacterController"}, {"type": "PhysicsProbe"}]},
        {"name": "Crate", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}}, {"type": "Rigidbody"}, {"type": "PhysicsProbe"}]}]})");
    auto& crate = w.component<PhysicsProbe>("Crate");
    // Stops at the first collision, so the events hold what happened up to then; the limit of 100
    // steps ends the loop if the crate misses.
    for (int i = 0; i < 100 && crate.collisions.empty(); ++i) w.step();
    ASSERT_FALSE(crate.collisions.empty());
    EXPECT_EQ(crate.events.front(), "collision Player") << "it lands on the capsule first";
    // The capsule's top is its centre at 1.08 plus half its height, 1.
    EXPECT_NEAR(crate.collisions[0].contacts.at(0).point.y, 2.08f, 0.05f);
    // Both sides hear of it, though the controller's object has no Rigidbody.
    EXPECT_EQ(w.component<PhysicsProbe>("Player").count("collision Crate"), 1);
}

}  // namespace
}  // namespace wf
