// Collider components in scenes: registration, presence in the world, following their
// objects, layers, materials from asset files and refused level data.

#include "engine/core/Core.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsProbe.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace wf {
namespace {

using test::TempFolder;

// The type must be registered, as the lookup result is used without a check. Names come back in
// registration order, which the tests compare exactly.
std::vector<std::string> fieldNames(const std::string& type) {
    std::vector<std::string> names;
    for (const FieldInfo* f : Registry::instance().find(type)->fields()) names.push_back(f->name);
    return names;
}

TEST(Collider, ComponentsRegisterTheirFieldsInOrderWithDefaults) {
    using Names = std::vector<std::string>;
    const Names base{"isTrigger", "center", "material"};
    // Appends to the base list, since a derived collider lists the inherited fields first and its
    // own after them.
    auto with = [&](Names more) {
        Names all = base;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    EXPECT_EQ(fieldNames("Collider"), base);
    EXPECT_EQ(fieldNames("BoxCollider"), with({"size"}));
    EXPECT_EQ(fieldNames("SphereCollider"), with({"radius"}));
    EXPECT_EQ(fieldNames("CapsuleCollider"), with({"radius", "height", "direction"}));
    EXPECT_EQ(fieldNames("MeshCollider"), with({"mesh", "primitive"}));
    EXPECT_EQ(fieldNames("CharacterController"),
              with({"height", "radius", "slopeLimit", "stepOffset", "skinWidth"}));
    EXPECT_EQ(fieldNames("Rigidbody"),
              (Names{"mass", "useGravity", "isKinematic", "freezeRotation", "drag", "angularDrag"}));
    // The type can be looked up, but without a create function no scene can make one.
    EXPECT_FALSE(Registry::instance().find("Collider")->create) << "the base is abstract";

    // The description must name the asset kind a field takes, not merely that it is an asset.
    const Json all = Registry::instance().describe();
    std::string text = all.dump();
    for (const char* fragment : {"\"asset<PhysicMaterial>\"", "\"asset<Mesh>\""})
        EXPECT_NE(text.find(fragment), std::string::npos) << fragment;
    TestWorld w;
    // No fields are given, so what is read below are the components' own defaults.
    w.load(
        R"({"objects": [{"name": "C", "components": [{"type": "CharacterController"}, {"type": "Rigidbody"}]}]})");
    auto& cc = w.component<CharacterController>("C");
    EXPECT_EQ(cc.height, 2);
    EXPECT_EQ(cc.radius, 0.5f);
    EXPECT_EQ(cc.slopeLimit, 45);
    EXPECT_EQ(cc.stepOffset, 0.3f);
    EXPECT_EQ(cc.skinWidth, 0.08f);
    // Without a material file the values are those of a default PhysicMaterial: friction 0.6 for
    // both kinds and no bounce.
    EXPECT_EQ(cc.physicMaterial(), (PhysicMaterial{0.6f, 0.6f, 0.0f}));
    auto& rb = w.component<Rigidbody>("C");
    EXPECT_EQ(rb.mass, 1);
    EXPECT_TRUE(rb.useGravity);
    EXPECT_FALSE(rb.isKinematic || rb.freezeRotation);
}

/// What a straight-down ray from high above (x, z) hits first, by object name; "" for nothing.
std::string hitBelow(TestWorld& w, float x, float z, std::uint32_t mask = kDefaultRaycastLayers,
                     bool triggers = true) {
    // Starts at y 50, so whatever should be found has to lie below that. With the default mask
    // layer 2 is skipped, and triggers count unless switched off.
    auto hit = physicsOf(w.world()).raycast({x, 50, z}, {0, -1, 0}, kInfiniteDistance, mask, triggers);
    return hit ? hit->collider->gameObject().name() : "";
}

TEST(Collider, EntersWhenEnabledOnAnActiveObjectAndLeavesWhenSwitchedOffOrRemoved) {
    TestWorld w;
    // The three boxes stand 5 apart: one in the world from the start, one on an inactive object
    // and one disabled as a component.
    w.load(R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider"}]},
        {"name": "Off", "active": false, "position": [5, 0, 0], "components": [{"type": "BoxCollider"}]},
        {"name": "Disabled", "position": [10, 0, 0], "components": [{"type": "BoxCollider", "enabled": false}]}]})");
    Physics& physics = physicsOf(w.world());
    EXPECT_EQ(hitBelow(w, 0, 0), "Box");
    EXPECT_EQ(hitBelow(w, 5, 0), "");
    EXPECT_EQ(hitBelow(w, 10, 0), "");
    // Colliders that are switched off are not in the world at all, rather than being there and
    // skipped by queries.
    EXPECT_EQ(physics.colliderCount(), 1u);

    w.object("Off").setActive(true);
    w.component<BoxCollider>("Disabled").setEnabled(true);
    EXPECT_EQ(hitBelow(w, 5, 0), "Off");
    EXPECT_EQ(hitBelow(w, 10, 0), "Disabled");

    // The two switches are swapped this time: the object goes inactive for one box and the
    // component is disabled for another.
    w.object("Box").setActive(false);
    w.component<BoxCollider>("Disabled").setEnabled(false);
    EXPECT_EQ(hitBelow(w, 0, 0), "");
    EXPECT_EQ(hitBelow(w, 10, 0), "");
    w->destroy(w.object("Off"));
    EXPECT_EQ(hitBelow(w, 5, 0), "Off") << "removal happens at the end of the frame";
    w.step();
    EXPECT_EQ(hitBelow(w, 5, 0), "");
    // Box is inactive, Disabled is disabled and Off has been destroyed by now, so nothing is left.
    EXPECT_EQ(physics.colliderCount(), 0u);

    // A clone enters at once, as its own collider.
    w.object("Box").setActive(true);
    GameObject& copy = w->instantiate(w.object("Box"), {20, 0, 0}, kIdentity);
    // Renamed so that the ray's answer tells the clone from the original.
    copy.setName("Copy");
    EXPECT_EQ(hitBelow(w, 20, 0), "Copy");
    EXPECT_EQ(hitBelow(w, 0, 0), "Box");
}

TEST(Collider, FollowsItsObjectWhenMovedTurnedScaledOrReparented) {
    TestWorld w;
    // The collider's centre is 1 ahead of the object along z, so a turn of the object can be told
    // from the place the ray hits.
    w.load(R"({"objects": [{"name": "Parent", "position": [100, 0, 0]},
        {"name": "Box", "components": [{"type": "BoxCollider", "fields": {"center": [0, 0, 1]}}]}]})");
    Transform& box = w.object("Box").transform();
    Transform& parent = w.object("Parent").transform();
    EXPECT_EQ(hitBelow(w, 0, 1), "Box");
    EXPECT_EQ(hitBelow(w, 0, -1), "");

    box.setPosition({3, 0, 0});
    EXPECT_EQ(hitBelow(w, 0, 1), "") << "queries see the new place without a physics step";
    EXPECT_EQ(hitBelow(w, 3, 1), "Box");

    box.setEulerAngles({0, 180, 0});  // the centre offset turns with the object
    EXPECT_EQ(hitBelow(w, 3, -1), "Box");
    EXPECT_EQ(hitBelow(w, 3, 1), "");

    // Four wide around x 3, the box spans 1 to 5; the two rays bracket that edge at 4.9 and 5.1.
    // The half turn about y leaves the scaled axis along x.
    box.setLocalScale({4, 1, 1});
    EXPECT_EQ(hitBelow(w, 4.9f, -1), "Box");
    EXPECT_EQ(hitBelow(w, 5.1f, -1), "");

    box.setParent(&parent, false);  // keeps its local pose, now under the parent
    EXPECT_EQ(hitBelow(w, 103, -1), "Box");
    EXPECT_EQ(hitBelow(w, 3, -1), "");
    // The box itself is not touched; it follows its parent to 200 + 3.
    parent.setPosition({200, 0, 0});
    EXPECT_EQ(hitBelow(w, 203, -1), "Box");
    // Both the offset and the width are halved: 3 becomes 1.5 and 4 becomes 2, so the box ends at
    // 202.5.
    parent.setLocalScale({0.5f, 1, 1});  // now at x 201.5, two wide
    EXPECT_EQ(hitBelow(w, 202.4f, -1), "Box");
    EXPECT_EQ(hitBelow(w, 202.6f, -1), "");
}

TEST(Collider, LayerTwoIsIgnoredByDefaultAndMasksPickLayers) {
    TestWorld w;
    // Four unit boxes stacked without gaps, from Ignored on top (y 1.5 to 2.5) to Ground at the
    // bottom (-1.5 to -0.5). A ray from above names the first box its mask lets through.
    w.load(R"({"objects": [
        {"name": "Ignored", "layer": 2, "position": [0, 2, 0], "components": [{"type": "BoxCollider"}]},
        {"name": "Eight", "layer": 8, "position": [0, 1, 0], "components": [{"type": "BoxCollider"}]},
        {"name": "Zone", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}}]},
        {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider"}]}]})");
    struct Case {
        std::uint32_t mask;
        bool triggers;
        const char* first;
    };
    // The default mask skips layer 2 and finds Eight beneath it. With layer 0 alone the trigger
    // comes first, or Ground when triggers are left out; layer 5 has nothing on it.
    const Case cases[] = {
        {kDefaultRaycastLayers, true, "Eight"},
        {kAllLayers, true, "Ignored"},
        {1u << 2, true, "Ignored"},
        {1u << 0, true, "Zone"},
        {1u << 0, false, "Ground"},
        {1u << 5, true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(hitBelow(w, 0, 0, c.mask, c.triggers), c.first) << c.mask;

    w.object("Eight").setLayer(2);  // a layer change applies to the next query at once
    EXPECT_EQ(hitBelow(w, 0, 0), "Zone");

    Physics& physics = physicsOf(w.world());
    // Two boxes are on layer 2 by now, so the default mask leaves Zone and Ground, and the full
    // mask finds all four.
    EXPECT_EQ(physics.raycastAll({0, 50, 0}, {0, -1, 0}).size(), 2u);
    EXPECT_EQ(physics.raycastAll({0, 50, 0}, {0, -1, 0}, kInfiniteDistance, kAllLayers).size(), 4u);
    // The segment ends at y -0.4, inside Zone and just short of Ground's top at -0.5. The hit is
    // on Zone's upper face, after passing two boxes on layer 2.
    auto line = physics.linecast({0, 50, 0}, {0, -0.4f, 0});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->collider->gameObject().name(), "Zone");
    EXPECT_NEAR(line->point.y, 0.5f, 1e-4f);
    EXPECT_EQ(&line->transform(), &w.object("Zone").transform());
    // A linecast ends at its second point: this one stops at y 40, far above the stack, though a
    // ray the same way would hit.
    EXPECT_FALSE(physics.linecast({0, 50, 0}, {0, 40, 0}));
    // The sphere covers y 0.3 to 0.7 around the shared face at 0.5, so it touches Eight and Zone
    // but neither of the outer boxes.
    auto near = physics.overlapSphere({0, 0.5f, 0}, 0.2f);  // where Eight meets Zone
    ASSERT_EQ(near.size(), 2u) << "overlaps see every layer by default";
    // Eight was moved to layer 2 above, so the default raycast mask leaves just Zone.
    EXPECT_EQ(physics.overlapSphere({0, 0.5f, 0}, 0.2f, kDefaultRaycastLayers).size(), 1u);
    std::vector<Collider*> buffer;
    physics.overlapSphere({0, 0.5f, 0}, 0.2f, buffer);
    EXPECT_EQ(buffer, near);
    // The buffer still holds two entries here. Ending with one shows that the call replaces the
    // contents instead of appending.
    physics.overlapSphere({0, 0.5f, 0}, 0.2f, buffer, kDefaultRaycastLayers);
    EXPECT_EQ(buffer.size(), 1u);
}

// Records its object's collider bounds in its creation hook.
class BoundsProbe : public Component {
public:
    Vec3 min{0}, max{0};
    // Needs a collider on the same object, as the result is used unchecked. It asks for the bounds
    // during awake, before any physics step, which is the moment under test.
    void awake() override { getComponent<Collider>()->bounds(min, max); }
};
// Registers the type during static initialisation so that scene text can name it; the empty
// function means it has no fields.
const Registration<BoundsProbe> kBoundsProbe("TestBoundsProbe", [](auto&) {});

TEST(Collider, BoundsAreValidInTheCreationHookOfAComponentListedBeforeTheCollider) {
    struct Case {
        const char* collider;
        bool probeFirst;
    };
    // The first three cases list the probe before the collider, so its hook runs when the collider
    // may not have been set up yet; the last one has the usual order for comparison.
    const Case cases[] = {
        {R"({"type": "CharacterController", "fields": {"height": 3, "radius": 0.4, "center": [0, 0.5, 0]}})",
         true},
        {R"({"type": "BoxCollider", "fields": {"size": [1, 2, 3], "center": [0, 1, 0]}})", true},
        {R"({"type": "SphereCollider", "fields": {"radius": 0.75}})", true},
        {R"({"type": "BoxCollider", "fields": {"size": [1, 2, 3]}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collider);
        const std::string probe = R"({"type": "TestBoundsProbe"})";
        TestWorld w;
        // Position, rotation and an uneven scale are all set, so bounds worked out without the
        // object's pose would not match the later ones.
        w.load(std::string(R"({"objects": [{"name": "Thing", "position": [3, 2, 1], "rotation": [0, 30, 0],
                                            "scale": [1, 2, 1], "components": [)") +
               (c.probeFirst ? probe + ", " + c.collider : std::string(c.collider) + ", " + probe) + "]}]}");
        w.step();
        const BoundsProbe& p = w.component<BoundsProbe>("Thing");
        // Read again after a step, as the reference for what the hook saw.
        Vec3 min, max;
        w.component<Collider>("Thing").bounds(min, max);
        // Rules out empty bounds, which would otherwise compare equal on both sides and pass.
        EXPECT_GT(max.y - min.y, 1.0f);
        EXPECT_TRUE(approxEqual(p.min, min)) << p.min.y << " vs " << min.y;
        EXPECT_TRUE(approxEqual(p.max, max)) << p.max.y << " vs " << max.y;
    }
}

TEST(Collider, ShapesMatchTheirFields) {
    TestWorld w;
    // Direction 0 lays the capsule along x, so at x 10 with height 4 it spans x 8 to 12 and is 0.5
    // thick around its axis.
    w.load(R"({"objects": [
        {"name": "Sphere", "components": [{"type": "SphereCollider", "fields": {"radius": 2}}]},
        {"name": "Capsule", "position": [10, 0, 0],
         "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.5, "height": 4, "direction": 0}}]},
        {"name": "Plane", "position": [20, 0, 0], "components": [{"type": "MeshCollider", "fields": {"primitive": "plane"}}]}]})");
    Physics& physics = physicsOf(w.world());
    struct Case {
        Vec3 from, dir;
        const char* hit;
        float distance;
    };
    // Distances follow from the fields: the sphere's top at y 2 is 8 below a ray from 10, and its
    // side at x 2 is 3 from 5. The lying capsule's upper side at 0.5 is 9.5 below. The plane
    // reaches from x 15 to 25, so 24 hits and 26 misses.
    const Case cases[] = {
        {{0, 10, 0}, {0, -1, 0}, "Sphere", 8},      {{5, 0, 0}, {-1, 0, 0}, "Sphere", 3},
        {{5, 0, 0}, {1, 0, 0}, "Capsule", 3},  // along x: ends at 10 − 2
        {{10, 10, 0}, {0, -1, 0}, "Capsule", 9.5f}, {{24, 10, 4}, {0, -1, 0}, "Plane", 10},
        {{26, 10, 0}, {0, -1, 0}, "", 0},  // a 10 × 10 plane
    };
    for (const Case& c : cases) {
        auto hit = physics.raycast(c.from, c.dir, 50);
        EXPECT_EQ(hit ? hit->collider->gameObject().name() : "", c.hit) << c.from.x << " " << c.from.y;
        // An empty expected name means a miss, which has no distance to compare.
        if (hit && *c.hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.hit;
        }
    }
    EXPECT_FALSE(physics.raycast({24, -10, 4}, {0, 1, 0})) << "triangles face one way";

    // Fields changed by game code apply at the next physics step, or when asked.
    w.component<SphereCollider>("Sphere").radius = 1;
    // Still the old radius 2, as a query alone does not pick up a changed field.
    EXPECT_NEAR(physics.raycast({0, 10, 0}, {0, -1, 0})->distance, 8, 1e-3f);
    // Applies the field without a step: radius 1 puts the top at y 1, 9 below the start.
    physics.syncTransforms();
    EXPECT_NEAR(physics.raycast({0, 10, 0}, {0, -1, 0})->distance, 9, 1e-3f);
    w.component<SphereCollider>("Sphere").isTrigger = true;
    w.step();
    // Asked without triggers but on all layers, so a miss can only come from the collider's new
    // role.
    EXPECT_FALSE(physics.raycast({0, 10, 0}, {0, -1, 0}, 50, kAllLayers, false));
}

TEST(Collider, BadShapeValuesAreReportedOnceAndKeepItOutUntilFixed) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Box", "components": [{"type": "BoxCollider"}]},
        {"name": "Pill", "position": [5, 0, 0], "components": [{"type": "CapsuleCollider"}]},
        {"name": "Mesh", "position": [10, 0, 0], "components": [{"type": "MeshCollider", "fields": {"primitive": "box"}}]}]})");
    // Level data with such values is refused at load; code can still set them.
    w.component<BoxCollider>("Box").size = {1, -1, 1};
    // Valid directions are 0 to 2, so this is the first value past the end.
    w.component<CapsuleCollider>("Pill").direction = 3;
    w.component<MeshCollider>("Mesh").primitive = "donut";
    w.step();
    // Each message names the component type, its object and the fault, so that the three can be
    // told apart in the log.
    EXPECT_EQ(w.logCount("BoxCollider on 'Box': size must not be negative"), 1);
    EXPECT_EQ(w.logCount("CapsuleCollider on 'Pill': direction must be 0 (x), 1 (y) or 2 (z), got 3"), 1);
    EXPECT_EQ(w.logCount("MeshCollider on 'Mesh': unknown primitive mesh \"donut\""), 1);
    // The values are still bad during these steps; a report each time would flood the log.
    w.step(5);
    EXPECT_EQ(w.logCount("size must not be negative"), 1) << "not repeated each step";
    for (float x : {0.0f, 5.0f, 10.0f}) EXPECT_EQ(hitBelow(w, x, 0), "") << x;

    // Two of the three are mended. Box and Mesh come back at the next step without being enabled
    // again.
    w.component<BoxCollider>("Box").size = {1, 1, 1};
    w.component<MeshCollider>("Mesh").primitive = "box";
    w.step();
    EXPECT_EQ(hitBelow(w, 0, 0), "Box");
    EXPECT_EQ(hitBelow(w, 10, 0), "Mesh");
    // Bad in another component than before. The collider was valid in between, so this counts as a
    // new fault and the total rises from 1 to 2.
    w.component<BoxCollider>("Box").size = {-1, 1, 1};
    w.step();
    EXPECT_EQ(hitBelow(w, 0, 0), "");
    EXPECT_EQ(w.logCount("size must not be negative"), 2) << "a new fault is reported again";
}

TEST(Collider, ValuesThePhysicsWouldRefuseAreRefusedAtLoadWithTheirPlace) {
    // Each error is the part that follows the component's place in the scene: a JSON pointer to
    // the field, then the reason. An element of a vector gets its index, so the y of center ends
    // in /1.
    const struct {
        const char* component;
        const char* error;
    } cases[] = {
        {R"({"type": "BoxCollider", "fields": {"size": [1, -1, 1]}})",
         "/fields/size: size must not be negative"},
        {R"({"type": "SphereCollider", "fields": {"radius": -0.5}})",
         "/fields/radius: radius must not be negative"},
        {R"({"type": "CapsuleCollider", "fields": {"direction": 7}})",
         "/fields/direction: direction must be 0 (x), 1 (y) or 2 (z), got 7"},
        {R"({"type": "MeshCollider", "fields": {"primitive": "donut"}})",
         "/fields/primitive: unknown primitive mesh \"donut\" (known: box, sphere, capsule, cylinder, "
         "plane)"},
        {R"({"type": "Rigidbody", "fields": {"mass": -1}})",
         "/fields/mass: Rigidbody mass must be above 0, got -1.000000"},
        {R"({"type": "SphereCollider", "fields": {"radius": 1e39}})",
         "/fields/radius: the number 1e+39 is too large (a field holds at most 3.4e38)"},
        {R"({"type": "BoxCollider", "fields": {"center": [0, -1e39, 0]}})",
         "/fields/center/1: the number -1e+39 is too large (a field holds at most 3.4e38)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TestWorld w;
        try {
            w.load(std::string(R"({"objects": [{"name": "A", "components": [)") + c.component + "]}]}");
            // Reached only if the load did not throw, which is the failure here.
            ADD_FAILURE() << "loaded";
        } catch (const LevelDataError& e) {
            // The whole list is compared, so each bad value must give exactly one error, with the
            // scene's name and the full pointer in front.
            EXPECT_EQ(e.errors(), std::vector<std::string>{
                                      std::string("<test scene>: /objects/0/components/0") + c.error});
        }
    }
}

TEST(Collider, MaterialComesFromAPhysicMaterialFile) {
    TempFolder content;
    content.write("physics/ice.json",
                  R"({"dynamicFriction": 0.05, "staticFriction": 0.1, "bounciness": 0.2})");
    // Gives bounciness alone; the two friction values are expected to stay at their default of
    // 0.6.
    content.write("physics/partial.json", R"({"bounciness": 1})");
    TestWorld w(content.options());
    w.load(R"({"objects": [
        {"name": "Ice", "components": [{"type": "BoxCollider", "fields": {"material": "physics/ice.json"}}]},
        {"name": "Rubber", "position": [5, 0, 0], "components": [{"type": "SphereCollider", "fields": {"material": "physics/partial.json"}}]},
        {"name": "Plain", "position": [10, 0, 0], "components": [{"type": "BoxCollider"}]}]})");
    Physics& physics = physicsOf(w.world());
    struct Case {
        float x;
        PhysicMaterial material;
    };
    // Values are in the order dynamic friction, static friction, bounciness. The second case has
    // 0.6 twice from the defaults and 1 from the file, the third has no file at all.
    for (const Case& c :
         {Case{0, {0.05f, 0.1f, 0.2f}}, Case{5, {0.6f, 0.6f, 1}}, Case{10, {0.6f, 0.6f, 0}}}) {
        auto hit = physics.raycast({c.x, 10, 0}, {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->physicMaterial(), c.material) << c.x;
    }
    // Just the collider pointer of this hit is used from here on. It stays good through the steps
    // below because the component is not removed.
    auto ice = physics.raycast({0, 10, 0}, {0, -1, 0});
    EXPECT_EQ(ice->collider->material.path(), "physics/ice.json");
    // Looked up by the collider's id in the simulation, so it checks what the solver holds and not
    // merely what the component answers.
    EXPECT_EQ(physics.simulation().material(ice->collider->physicsId()).dynamicFriction, 0.05f)
        << "the simulation uses it too";
    // Another material at run time applies at the next step.
    ice->collider->material = w->assets().load<PhysicMaterial>("physics/partial.json");
    w.step();
    EXPECT_EQ(physics.simulation().material(ice->collider->physicsId()).bounciness, 1);
    // Switching back shows that a material can be replaced more than once, and sets up the
    // comparison of the two handles below.
    ice->collider->material = w->assets().load<PhysicMaterial>("physics/ice.json");
    w.step();
    // The same file is one shared asset.
    EXPECT_EQ(w->assets().load<PhysicMaterial>("physics/ice.json").get(), ice->collider->material.get());
}

TEST(Collider, BadMaterialFilesAreRefusedWithFileAndPointer) {
    TempFolder content;
    struct Case {
        const char* text;
        const char* error;  // after "physics/bad.json: "
    };
    // Covers a wrong type, a misspelt key, two values out of range, a file whose top level is not
    // an object and text that is not valid JSON. Each must be refused with its own reason.
    const Case cases[] = {
        {R"({"dynamicFriction": "high"})", "/dynamicFriction: expected"},
        {R"({"dynamicFrictoin": 0.2})",
         "/dynamicFrictoin: unknown key 'dynamicFrictoin' (did you mean 'dynamicFriction'?)"},
        {R"({"bounciness": 1.5})", "/bounciness: bounciness must be between 0 and 1, got 1.5"},
        {R"({"staticFriction": -1})", "/staticFriction: staticFriction must be 0 or more, got -1"},
        {R"([0.6, 0.6, 0])", "/: expected a physic material"},
        {R"({"dynamicFriction": 0.6,)", "malformed JSON at"},
    };
    for (const Case& c : cases) {
        // The same file name is rewritten for each case, before the world that reads it is made.
        content.write("physics/bad.json", c.text);
        TestWorld w(content.options());
        // A good scene is loaded first, so the end of the loop can check that a refused load
        // leaves it running.
        w.load(R"({"objects": [{"name": "Keep"}]})");
        try {
            w.load(
                R"({"objects": [{"name": "Floor", "components": [{"type": "BoxCollider", "fields": {"material": "physics/bad.json"}}]}]})");
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const LevelDataError& e) {
            ASSERT_EQ(e.errors().size(), 1u) << e.what();
            const std::string& line = e.errors()[0];
            // rfind with position 0 matches at the start of the line alone, so this checks a
            // prefix: first the place in the scene that names the file.
            EXPECT_EQ(line.rfind("<test scene>: /objects/0/components/0/fields/material: ", 0), 0u) << line;
            // Then the file and the place inside it. The rest of the message is left open, because
            // the parser's wording may follow.
            EXPECT_NE(line.find(std::string("physics/bad.json: ") + c.error), std::string::npos) << line;
        }
        EXPECT_NO_THROW(w.object("Keep")) << "the running scene stays";
    }
    TestWorld w(content.options());
    // A file that does not exist is refused in the same way as one with bad content.
    EXPECT_THROW(
        w.load(
            R"({"objects": [{"name": "F", "components": [{"type": "BoxCollider", "fields": {"material": "physics/none.json"}}]}]})"),
        LevelDataError);
}

TEST(Physics, RaysThroughScreenPointsAndGravity) {
    TestWorld w;
    Physics& physics = physicsOf(w.world());
    // Unturned, the view looks along +z; 90 degrees about y brings that to +x.
    const Quat turned = angleAxis(90, {0, 1, 0});  // looking along +x
    // The arguments are position, rotation, vertical field of view in degrees, screen size and the
    // point, counted from the top left. The middle of the screen must give the view direction
    // itself.
    const Ray centre = physics.screenPointToRay({1, 2, 3}, turned, 60, {800, 600}, {400, 300});
    EXPECT_EQ(centre.origin, Vec3(1, 2, 3));
    EXPECT_NEAR(centre.direction.x, 1, 1e-5f);
    // The middle of the upper edge lies half of the 60 degrees above the view direction.
    const Ray top = physics.screenPointToRay({0, 0, 0}, kIdentity, 60, {800, 600}, {400, 0});
    EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 30, 1e-3f)
        << "half the field of view up";
    // With 90 degrees the half height at distance 1 is tan 45 = 1. The screen is twice as wide as
    // it is high, so its left edge is at -2.
    const Ray left = physics.screenPointToRay({0, 0, 0}, kIdentity, 90, {200, 100}, {0, 50});
    EXPECT_NEAR(left.direction.x / left.direction.z, -2, 1e-4f) << "the aspect widens it";

    EXPECT_NEAR(physics.gravity().y, -9.81f, 1e-5f);
    w.load(
        R"({"objects": [{"name": "Ball", "position": [0, 10, 0], "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]}]})");
    // Set after the ball is loaded, so the change has to reach a body that is already there.
    physics.setGravity({0, 0, 0});
    w.step(10);
    // Compared exactly: without gravity nothing should move the ball, not even by a rounding
    // error.
    EXPECT_EQ(w.object("Ball").transform().position().y, 10);
}

}  // namespace
}  // namespace wf
