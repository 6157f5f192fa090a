// Colliders following changes between physics steps: queries see every move, reparenting,
// layer change, switch and removal at once, wherever in the hierarchy it happened, while only the
// colliders affected are brought up to date.

#include "engine/core/Core.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wf {
namespace {

// Crate sits at (3, 0, 0) under Mid under Root; L9 at (0, 0, 40) at the end of a chain of ten;
// Lamp is a trigger hanging 3 m above a character controller standing in the air at x = −20.
constexpr const char* kHierarchyScene = R"({"objects": [
    {"name": "Root", "children": [{"name": "Mid", "position": [3, 0, 0], "children": [
        {"name": "Crate", "components": [{"type": "BoxCollider"}]}]}]},
    {"name": "Holder", "position": [20, 0, 0]},
    {"name": "L0", "position": [0, 0, 40], "children": [{"name": "L1", "children": [{"name": "L2", "children": [
        {"name": "L3", "children": [{"name": "L4", "children": [{"name": "L5", "children": [{"name": "L6", "children": [
        {"name": "L7", "children": [{"name": "L8", "children": [
        {"name": "L9", "components": [{"type": "BoxCollider"}]}]}]}]}]}]}]}]}]}]},
    {"name": "Player", "position": [-20, 1, 0], "components": [{"type": "CharacterController"}], "children": [
        {"name": "Lamp", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]}]}]})";

// Rays start at y 50 and report the highest collider at (x, z), triggers included; an empty name
// means nothing was hit. Layer 2 is not seen by these default rays.
std::string nameBelow(TestWorld& w, float x, float z) {
    auto hit = physicsOf(w.world()).raycast({x, 50, z}, {0, -1, 0});
    return hit ? hit->collider->gameObject().name() : "";
}

Transform& placeOf(TestWorld& w, const char* name) {
    return w.object(name).transform();
}

// Each case loads a new world, makes one kind of change and then queries without a physics step.
// Most cases also look at the old place, which must be empty. In the scaling case the unit crate
// at x 3 grows to 4 wide and spans 1 to 5, so a ray at 4.5 hits it.
TEST(ColliderSync, QueriesSeeEachChangeAtOnce) {
    struct Spot {
        float x, z;
        const char* hit;
    };
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture and get the case's world as
        // their argument.
        void (*change)(TestWorld&);
        std::vector<Spot> then;
    } cases[] = {
        {"a grand-parent moves",
         [](TestWorld& w) {
             // Mid keeps its local x of 3, so the crate ends at 5 + 3 = 8.
             placeOf(w, "Root").setPosition({5, 0, 0});
         },
         {{8, 0, "Crate"}, {3, 0, ""}}},
        {"a grand-parent turns",
         [](TestWorld& w) {
             // Half a turn about y swings the crate from x 3 to -3, though neither its own nor its
             // parent's local position changed.
             placeOf(w, "Root").rotate({0, 180, 0});
         },
         {{-3, 0, "Crate"}, {3, 0, ""}}},
        {"a parent scales",
         [](TestWorld& w) { placeOf(w, "Mid").setLocalScale(Vec3(4)); },
         {{4.5f, 0, "Crate"}}},
        {"reparented",
         [](TestWorld& w) { placeOf(w, "Crate").setParent(&placeOf(w, "Holder"), false); },
         {{20, 0, "Crate"}, {3, 0, ""}}},
        {"its layer changes", [](TestWorld& w) { w.object("Crate").setLayer(2); }, {{3, 0, ""}}},
        {"switched off, its parent moved, switched on",
         [](TestWorld& w) {
             w.object("Crate").setActive(false);
             // The move happens while the crate is out of the world, so its place has to be worked
             // out afresh when it returns.
             placeOf(w, "Root").setPosition({5, 0, 0});
             w.object("Crate").setActive(true);
         },
         {{8, 0, "Crate"}, {3, 0, ""}}},
        {"a collider added",
         [](TestWorld& w) { w.object("Holder").addComponent<BoxCollider>(); },
         {{20, 0, "Holder"}, {3, 0, "Crate"}}},
        {"a collider removed",
         [](TestWorld& w) { w->destroyImmediate(w.component<BoxCollider>("Crate")); },
         {{3, 0, ""}}},
        {"the root of a deep chain moves",
         [](TestWorld& w) {
             // Nine levels lie between the object moved and the one with the collider; none of
             // them has a collider of its own.
             placeOf(w, "L0").setPosition({0, 0, 45});
         },
         {{0, 45, "L9"}, {0, 40, ""}}},
        {"moved again after a query",
         [](TestWorld& w) {
             placeOf(w, "Root").setPosition({5, 0, 0});
             // This query applies the first move. The second must then mark the crate again,
             // taking it from 8 to 13.
             EXPECT_EQ(nameBelow(w, 8, 0), "Crate");
             placeOf(w, "Root").setPosition({10, 0, 0});
         },
         {{13, 0, "Crate"}, {8, 0, ""}}},
        {"moved after a query that followed a layer change",
         [](TestWorld& w) {
             // Layer 1 is still hit by default rays, so the query below finds the crate and
             // applies the change. If that left the crate looking as if it were still waiting, the
             // move after it would go unnoticed.
             w.object("Crate").setLayer(1);
             EXPECT_EQ(nameBelow(w, 3, 0), "Crate");
             placeOf(w, "Root").setPosition({5, 0, 0});
         },
         {{8, 0, "Crate"}, {3, 0, ""}}},
        {"a controller carries a child collider",
         [](TestWorld& w) {
             // The controller moves its own capsule as part of the move; Lamp must follow through
             // the hierarchy. Lamp hangs at y 4, above the capsule, so the ray from above meets it
             // first.
             w.component<CharacterController>("Player").move({0, 0, 5});
         },
         {{-20, 5, "Lamp"}, {-20, 0, ""}}},
        {"a controller is teleported",
         [](TestWorld& w) {
             placeOf(w, "Player").setPosition({-30, 1, 0});
         },
         {{-30, 0, "Lamp"}, {-20, 0, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.load(kHierarchyScene);
        w.step();
        // A baseline: without it a case that expects nothing at x 3 could pass in a scene that
        // never held the crate.
        ASSERT_EQ(nameBelow(w, 3, 0), "Crate");
        c.change(w);
        for (const Spot& s : c.then) EXPECT_EQ(nameBelow(w, s.x, s.z), s.hit) << s.x << ", " << s.z;
        EXPECT_EQ(physicsOf(w.world()).pendingColliderCount(), 0u)
            << "a query leaves nothing to bring up to date";
    }
}

TEST(ColliderSync, AChangeMarksOnlyTheCollidersOnAndBelowItsObject) {
    TestWorld w;
    w.load(kHierarchyScene);
    w.step();
    Physics& physics = physicsOf(w.world());
    // Crate, L9, the player's controller and Lamp.
    ASSERT_EQ(physics.colliderCount(), 4u);
    ASSERT_EQ(physics.pendingColliderCount(), 0u);
    placeOf(w, "Root").setPosition({1, 0, 0});
    // A second move before any query must not count the same collider twice; L9, in another tree,
    // stays unmarked.
    placeOf(w, "Root").setPosition({2, 0, 0});
    EXPECT_EQ(physics.pendingColliderCount(), 1u);
    placeOf(w, "Player").setPosition({-21, 1, 0});
    // Crate is still waiting from before, which makes 1 + 2 = 3.
    EXPECT_EQ(physics.pendingColliderCount(), 3u) << "the controller and the trigger it carries";
    w.step();
    EXPECT_EQ(physics.pendingColliderCount(), 0u);
    w.component<CharacterController>("Player").move({0, 0, 1});
    EXPECT_EQ(physics.pendingColliderCount(), 1u) << "the controller's own move is known; its child is not";
}

TEST(ColliderSync, ABodyCarriesItsChildCollidersAsItFalls) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Ball", "position": [0, 5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}],
         "children": [{"name": "Flag", "position": [0, 0, 3], "components": [{"type": "BoxCollider"}]}]}]})");
    // Flag has no Rigidbody of its own and moves just because its parent falls. The drop of 4.5 to
    // the floor takes about one second, so two seconds leave time to settle.
    w.stepSeconds(2);
    const Vec3 flag = placeOf(w, "Flag").position();
    ASSERT_LT(flag.y, 1.0f) << "the ball has landed";
    // Cast at Flag's height from the ball's side, so the ball at z 0 is met before Flag at z 3.
    // The second ray comes from the other end and meets Flag first.
    auto hit = physicsOf(w.world()).raycast({0, flag.y, -10}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Ball");
    hit = physicsOf(w.world()).raycast({0, flag.y, 10}, {0, 0, -1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Flag");
    // Flag is a unit box, so its outer face is half a unit beyond its centre; a shape left behind
    // in the air would not be found here.
    EXPECT_NEAR(hit->point.z, flag.z + 0.5f, 1e-3f);
}

TEST(ColliderSync, ALayerTheSimulationRefusesKeepsTheColliderOutUntilMended) {
    TestWorld w;
    w.load(kHierarchyScene);
    w.step();
    w.component<BoxCollider>("Crate").isTrigger = true;  // applied with the layer: the role is decided again
    // Layer masks have 32 bits, so there is none for layer 40. The collider is taken out of the
    // world rather than left on its old layer.
    w.object("Crate").setLayer(40);
    EXPECT_EQ(nameBelow(w, 3, 0), "");
    EXPECT_EQ(w.logCount("BoxCollider on 'Crate'"), 1);
    // The collider stays refused during these steps, and trying it again must not log again.
    w.step(3);
    EXPECT_EQ(w.logCount("BoxCollider on 'Crate'"), 1) << "reported once";
    // A valid layer brings it back at the next query, without a step; the query below also clears
    // the pending mark.
    w.object("Crate").setLayer(0);
    EXPECT_EQ(nameBelow(w, 3, 0), "Crate");
    EXPECT_EQ(physicsOf(w.world()).pendingColliderCount(), 0u);
}

TEST(ColliderSync, FieldsWrittenThroughTheRegistryApplyAtTheNextStep) {
    // As a timeline "set" or the inspector writes them: straight into the component's memory.
    TestWorld w;
    w.load(kHierarchyScene);
    w.step();
    auto& box = w.component<BoxCollider>("Crate");
    // The field is looked up by name and written at its address inside the component, so no setter
    // runs that could tell the physics about it.
    const FieldInfo* size = box.typeInfo()->field("size");
    ASSERT_NE(size, nullptr);
    ReadContext ctx;
    size->type().read(Json::array({9, 1, 1}), size->access(&box), ctx, "");
    // Makes sure the value was really read; a failed read would also leave the query below empty.
    ASSERT_TRUE(ctx.errors.empty());
    EXPECT_EQ(nameBelow(w, 6, 0), "") << "other field changes wait for the step";
    w.step();
    // At x 3 and 9 wide the box now spans -1.5 to 7.5, which covers both 6 and 0; before, it ended
    // at 3.5.
    EXPECT_EQ(nameBelow(w, 6, 0), "Crate");
    EXPECT_EQ(nameBelow(w, 0, 0), "Crate");
}

}  // namespace
}  // namespace wf
