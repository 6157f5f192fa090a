// The Rigidbody component: simulation written back to transforms, forces, teleports, and the
// colliders it moves.

#include "engine/core/Core.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsProbe.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace wf {
namespace {

// One unit thick and centred at y = -0.5, so its top face lies at y = 0. A unit crate or a ball of
// radius 0.5 therefore rests with its centre at y = 0.5, the height many tests below expect.
constexpr const char* kFloor =
    R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]})";

TEST(Rigidbody, AFallingBodyComesToRestOnABoxWithItsPoseWrittenBack) {
    // On its own, and below a moved and turned parent.
    for (bool child : {false, true}) {
        TestWorld w;
        const std::string crate =
            R"({"name": "Crate", "position": [0, 4, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]})";
        // Under the holder the crate's local (0, 4, 0) is (3, 4, 2) in the world. Writing the
        // simulated world pose back as if it were local would shift x and z, which the checks
        // against the start position catch.
        w.load(std::string(R"({"objects": [)") + kFloor + "," +
               (child ? R"({"name": "Holder", "position": [3, 0, 2], "rotation": [0, 90, 0], "children": [)" +
                            crate + "]}"
                      : crate) +
               "]}");
        Transform& t = w.object("Crate").transform();
        const Vec3 start = t.position();
        w.step(10);
        // Ten ticks of 0.02 s give a drop of about 0.22, so 0.1 proves falling with room to spare.
        EXPECT_LT(t.position().y, start.y - 0.1f) << child << ": falling";
        w.step(140);
        EXPECT_NEAR(t.position().y, 0.5f, 0.01f) << child;
        EXPECT_NEAR(t.position().x, start.x, 1e-3f) << child;
        EXPECT_NEAR(t.position().z, start.z, 1e-3f) << child;
        EXPECT_LT(glm::length(w.component<Rigidbody>("Crate").velocity()), 0.01f) << child;
        // The ray starts 10 above the original position and should meet the crate's top face at
        // 0.5 + 0.5 = 1. A collider left behind at the starting height would be hit near 4.5
        // instead.
        auto hit = physicsOf(w.world()).raycast(start + Vec3(0, 10, 0), {0, -1, 0});
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->transform(), &t) << "queries see it where it rests";
        EXPECT_NEAR(hit->point.y, 1, 0.01f);
    }
}

TEST(Rigidbody, AddForceChangesVelocityByForceOverMassInOneTick) {
    struct Case {
        ForceMode mode;
        float dv;  // for a push of 10 on a body of 2 kg
        bool atOnce;
    };
    // Force and Acceleration are spread over a tick of 0.02 s, while Force and Impulse are divided
    // by the mass of 2. The expected changes are thus 0.1, 0.2, 5 and 10 in this order.
    const Case cases[] = {{ForceMode::Force, 10.0f / 2 * 0.02f, false},
                          {ForceMode::Acceleration, 10 * 0.02f, false},
                          {ForceMode::Impulse, 10.0f / 2, true},
                          {ForceMode::VelocityChange, 10, true}};
    // With a collider (simulated) and without one (a free body).
    for (bool collider : {true, false}) {
        for (const Case& c : cases) {
            TestWorld w;
            w.load(std::string(R"({"objects": [{"name": "Body", "components": [)") +
                   (collider ? R"({"type": "SphereCollider"}, )" : "") +
                   R"({"type": "Rigidbody", "fields": {"mass": 2, "useGravity": false}}]}]})");
            auto& rb = w.component<Rigidbody>("Body");
            rb.addForce({10, 0, 0}, c.mode);
            // Impulse and VelocityChange must be readable before any step; the other two still
            // show zero here and take effect in the next tick.
            EXPECT_NEAR(rb.velocity().x, c.atOnce ? c.dv : 0, 1e-5f) << collider << " " << int(c.mode);
            w.step();
            EXPECT_NEAR(rb.velocity().x, c.dv, 1e-4f) << collider << " " << int(c.mode);
            w.step();
            EXPECT_NEAR(rb.velocity().x, c.dv, 1e-4f) << collider << " " << int(c.mode) << ": once only";
            // Both ticks move at the full new speed, because velocity is updated before position
            // within a tick. For Force that makes 2 * 0.02 * 0.1 = 0.004.
            EXPECT_NEAR(w.object("Body").transform().position().x, 2 * 0.02f * c.dv, 1e-4f) << collider;
        }
    }
}

TEST(Rigidbody, AForceOrVelocityThatIsNotFiniteIsRefusedWithOneErrorNamingTheObject) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* call;
        std::function<void(Rigidbody&)> apply;
    };
    const Case cases[] = {
        {"addForce",
         [&](Rigidbody& rb) {
             rb.addForce({inf, 0, 0});
         }},
        {"addForce",
         [&](Rigidbody& rb) {
             rb.addForce({0, nan, 0}, ForceMode::Impulse);
         }},
        {"setVelocity",
         [&](Rigidbody& rb) {
             rb.setVelocity({0, 0, -inf});
         }},
        {"setAngularVelocity",
         [&](Rigidbody& rb) {
             rb.setAngularVelocity({nan, 0, 0});
         }},
    };
    // With a collider (simulated) and without one (a free body).
    for (bool collider : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.call) + (collider ? " simulated" : " free"));
            TestWorld w;
            w.load(std::string(R"({"objects": [{"name": "Shot", "position": [1, 2, 3], "components": [)") +
                   (collider ? R"({"type": "SphereCollider"}, )" : "") +
                   R"({"type": "Rigidbody", "fields": {"useGravity": false}}]}]})");
            auto& rb = w.component<Rigidbody>("Shot");
            // Gives the body a valid motion first, so that the refused call has something it could
            // spoil: after three ticks x must be 1 + 3 * 0.02 = 1.06.
            rb.setVelocity({1, 0, 0});
            c.apply(rb);
            w.step(3);
            // Counted after the steps, so an error repeated on each tick would fail too. The first
            // count ties the message to the call and object, the second makes sure no other
            // message of this sort was logged.
            EXPECT_EQ(w.logCount(std::string("Rigidbody.") + c.call + " on 'Shot': the "), 1);
            EXPECT_EQ(w.logCount("is not finite"), 1);
            const Vec3 p = w.object("Shot").transform().position();
            EXPECT_NEAR(p.x, 1 + 3 * 0.02f, 1e-4f) << "the body keeps moving as before";
            EXPECT_NEAR(p.y, 2, 1e-4f);
            EXPECT_NEAR(p.z, 3, 1e-4f);
            EXPECT_TRUE(std::isfinite(glm::length(rb.angularVelocity())));
        }
    }
}

TEST(Rigidbody, AMassSetOnAFreshCloneCountsForThePushRightAfter) {
    TestWorld w;
    // The template is inactive, so its clone starts inactive as well and is only switched on
    // below. No tick runs between activation, the new mass and the push.
    w.load(R"({"objects": [{"name": "Shot", "active": false, "components": [
        {"type": "SphereCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false}}]}]})");
    GameObject& clone = w->instantiate(w.object("Shot"), {0, 5, 0}, kIdentity);
    clone.setActive(true);
    auto body = clone.getComponent<Rigidbody>();
    body->mass = 4;
    body->addForce({0, 0, 100});
    w.step();
    // A push of 100 on mass 4 for one tick gives 100 / 4 * 0.02 = 0.5. Any mass other than the one
    // just set would give a different speed.
    EXPECT_NEAR(body->velocity().z, 100.0f / 4 * 0.02f, 1e-4f);
    EXPECT_NEAR(clone.transform().position().y, 5, 1e-5f);
}

TEST(Rigidbody, ABodyWithoutAColliderStartsFromRestAfterASpellAsKinematic) {
    TestWorld w;
    w.load(
        R"({"objects": [{"name": "Stone", "position": [0, 50, 0], "components": [{"type": "Rigidbody"}]}]})");
    auto& rb = w.component<Rigidbody>("Stone");
    w.stepSeconds(0.5f);
    // Half a second of gravity gives about -4.9, and the test is only meaningful if there is such
    // a speed to lose.
    ASSERT_LT(rb.velocity().y, -4.5f);
    rb.isKinematic = true;
    // One tick passes while kinematic. If the old speed survived it, the final check would see
    // about -5.1 instead of -0.196.
    w.step();
    rb.isKinematic = false;
    w.step();
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f, 1e-4f) << "one tick of gravity from rest";
}

TEST(Rigidbody, SettingTheTransformTeleportsTheBody) {
    TestWorld w;
    w.load(
        std::string(R"({"objects": [)") + kFloor +
        R"(, {"name": "Ball", "position": [0, 10, 0], "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]}]})");
    Transform& t = w.object("Ball").transform();
    auto& rb = w.component<Rigidbody>("Ball");
    w.step(20);
    const float vy = rb.velocity().y;
    // Moves the body in mid-fall through its transform alone. The simulation has to take over the
    // new position without resetting the speed, and x = 5 is still above the floor, which reaches
    // to 20.
    t.setPosition({5, 20, 0});
    EXPECT_NEAR(rb.velocity().y, vy, 1e-4f) << "velocity is kept";
    w.step();
    EXPECT_NEAR(t.position().x, 5, 1e-4f);
    // The next tick continues from the new height: gravity is added to the kept speed first, then
    // the body moves. With vy near -3.92 that ends at about 19.918.
    EXPECT_NEAR(t.position().y, 20 + (vy - 9.81f * 0.02f) * 0.02f, 1e-3f);
    w.step(300);
    EXPECT_NEAR(t.position().y, 0.5f, 0.01f);
}

TEST(Rigidbody, ABodyAtRestFallsWhenWhatHoldsItGoes) {
    for (const char* way : {"switchOff", "remove", "disable", "moveAway"}) {
        TestWorld w;
        // The shelf's top face is at y = 3, so the crate starts in its resting place at 3.5 and
        // has the floor to land on once the shelf is gone.
        w.load(std::string(R"({"objects": [)") + kFloor + R"(,
            {"name": "Shelf", "position": [0, 2.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}]},
            {"name": "Crate", "position": [0, 3.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})");
        w.step(300);  // long enough to fall asleep
        Transform& crate = w.object("Crate").transform();
        ASSERT_NEAR(crate.position().y, 3.5f, 0.01f) << way;
        const std::string how = way;
        // Each way takes the support from under a body that may be asleep, and each must wake it.
        // Moved to x = 10, the shelf spans 8 to 12 and no longer reaches the crate.
        if (how == "switchOff") w.object("Shelf").setActive(false);
        if (how == "remove") w->destroy(w.object("Shelf"));
        if (how == "disable") w.object("Shelf").getComponent<Collider>()->setEnabled(false);
        if (how == "moveAway") w.object("Shelf").transform().setPosition({10, 2.5f, 0});
        w.step(150);
        EXPECT_NEAR(crate.position().y, 0.5f, 0.01f) << way;
    }
}

TEST(Rigidbody, KinematicBodiesFollowTheirTransformAndPushOthers) {
    TestWorld w;
    w.load(std::string(R"({"objects": [)") + kFloor + R"(,
        {"name": "Ram", "position": [-3, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
        {"name": "Crate", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})");
    Transform& ram = w.object("Ram").transform();
    for (int i = 0; i < 60; ++i) {
        // Sixty moves of 0.05 carry the ram from -3 to 0. Both boxes are one unit wide, so they
        // touch when the ram reaches -1, and the crate should end about one unit ahead of it.
        ram.translate({0.05f, 0, 0}, Space::World);
        w.step();
    }
    EXPECT_NEAR(ram.position().x, 0, 1e-4f);
    EXPECT_NEAR(ram.position().y, 0.5f, 1e-5f) << "gravity does not move it";
    EXPECT_GT(w.object("Crate").transform().position().x, 0.8f) << "pushed ahead of the ram";
    // Moving the transform at 0.05 per tick does not count as velocity: a kinematic body still
    // reports exactly zero.
    EXPECT_EQ(w.component<Rigidbody>("Ram").velocity(), Vec3(0));
}

TEST(Rigidbody, FreezeRotationKeepsALandingBodyUpright) {
    for (bool freeze : {false, true}) {
        TestWorld w;
        w.load(
            std::string(R"({"objects": [)") + kFloor +
            R"(, {"name": "Crate", "position": [0, 3, 0], "rotation": [0, 0, 30], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})");
        // Set before the first tick, so the crate lands on an edge with its 30 degree tilt intact
        // when frozen, and is free to tip over when not.
        w.component<Rigidbody>("Crate").setFreezeRotation(freeze);
        w.step(300);
        const Vec3 up = w.object("Crate").transform().up();
        if (freeze) {
            EXPECT_NEAR(glm::degrees(std::acos(up.y)), 30, 0.01f);
        } else {
            // The crate may tip either way, so its up axis can end along x or y, with either sign.
            // The larger of the two is close to 1 on any face.
            EXPECT_GT(std::max(std::abs(up.x), std::abs(up.y)), 0.999f) << "settled on a face";
        }
    }
}

TEST(Rigidbody, AddingOrRemovingTheBodyMakesItsObjectsCollidersMoveOrStay) {
    TestWorld w;
    w.load(std::string(R"({"objects": [)") + kFloor +
           R"(, {"name": "Crate", "position": [0, 3, 0], "components": [{"type": "BoxCollider"}]}]})");
    GameObject& crate = w.object("Crate");
    w.step(10);
    // Compared exactly, since nothing may write to the transform of an object without a body.
    EXPECT_EQ(crate.transform().position().y, 3) << "static without a body";
    Rigidbody& rb = crate.addComponent<Rigidbody>();
    // The collider existed before the body, so it has to be attached to it when the component is
    // added, not just when the scene loads.
    EXPECT_EQ(crate.getComponent<Collider>()->attachedRigidbody().get(), &rb);
    w.step(20);
    const float y = crate.transform().position().y;
    EXPECT_LT(y, 2.5f);
    w->destroyImmediate(rb);
    w.step(20);
    EXPECT_NEAR(crate.transform().position().y, y, 1e-5f) << "stays where it was";
    EXPECT_FALSE(crate.getComponent<Collider>()->attachedRigidbody());
}

TEST(Rigidbody, WithSeveralCollidersTheFirstSolidOneIsSimulatedAndTheOthersRideAlong) {
    TestWorld w;
    // The trigger sphere is listed before the box on purpose: picking simply the first collider
    // would choose a shape that is not solid, and the crate would not come to rest at 0.5.
    w.load(std::string(R"({"objects": [)") + kFloor + R"(,
        {"name": "Crate", "position": [0, 3, 0], "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 1.5}},
            {"type": "BoxCollider"}, {"type": "Rigidbody"}, {"type": "PhysicsProbe"}]}]})");
    w.step(150);
    EXPECT_NEAR(w.object("Crate").transform().position().y, 0.5f, 0.01f) << "rests on its box";
    auto& probe = w.component<test::PhysicsProbe>("Crate");
    EXPECT_EQ(probe.count("enter Floor"), 1) << "its trigger sphere, carried along, met the floor";
    EXPECT_EQ(probe.count("collision Floor"), 1);
    EXPECT_EQ(probe.count("enter Crate"), 0) << "a body's parts never meet";
    auto hit = physicsOf(w.world()).raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // With the crate at 0.5 the sphere of radius 1.5 reaches up to y = 2, while the box ends at 1.
    // The ray therefore also shows that triggers are hit by default.
    EXPECT_NEAR(hit->point.y, 2, 0.02f) << "the sphere moved with the body";
}

TEST(Rigidbody, TwoSolidCollidersOfOneBodyRestTogether) {
    TestWorld w;
    // The dumbbell's sphere overlaps its own box, and the sphere of Inside lies wholly within the
    // box of its parent. If such pairs collided, the solver would push the bodies apart and
    // sideways.
    w.load(std::string(R"({"objects": [)") + kFloor + R"(,
        {"name": "Dumbbell", "position": [0, 0.5, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
            {"type": "SphereCollider", "fields": {"radius": 0.6, "center": [0, 0, 0.5]}},
            {"type": "Rigidbody"}, {"type": "PhysicsProbe"}]},
        {"name": "Child", "position": [0, 0.5, 5], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}],
         "children": [{"name": "Inside", "components": [{"type": "SphereCollider", "fields": {"radius": 0.3}}]}]}]})");
    w.step(100);
    const Vec3 p = w.object("Dumbbell").transform().position();
    EXPECT_NEAR(p.x, 0, 1e-3f) << "its own sphere does not push it around";
    EXPECT_NEAR(p.z, 0, 1e-3f);
    EXPECT_NEAR(w.object("Child").transform().position().z, 5, 1e-3f) << "nor does a collider below it";
    // Comparing the whole list rules out events between the body's own parts as well as a second
    // floor contact reported for the sphere.
    EXPECT_EQ(w.component<test::PhysicsProbe>("Dumbbell").events,
              std::vector<std::string>{"collision Floor"});
}

TEST(Rigidbody, CollidersBelowABodyRideAlongAndReportItAsTheirs) {
    TestWorld w;
    // The cart has no collider itself; its hull hangs one unit to the side, at x = 1, right above
    // the zone, which spans y = 4.5 to 5.5.
    w.load(R"({"objects": [
        {"name": "Cart", "position": [0, 10, 0], "components": [{"type": "Rigidbody"}],
         "children": [{"name": "Hull", "position": [1, 0, 0], "components": [{"type": "BoxCollider"}]}]},
        {"name": "Zone", "position": [1, 5, 0], "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}}, {"type": "PhysicsProbe"}]}]})");
    Collider& hull = *w.object("Hull").getComponent<Collider>();
    EXPECT_EQ(hull.attachedRigidbody().get(), w.object("Cart").getComponent<Rigidbody>().get());
    w.step(40);
    const float y = w.object("Cart").transform().position().y;
    // Each tick adds g × dt to the speed, then moves by speed × dt.
    EXPECT_NEAR(y, 10 - 9.81f * 0.02f * 0.02f * (40 * 41 / 2), 1e-3f)
        << "a body without a collider of its own falls";
    // After 40 ticks the cart is at about 6.78, so the hull is still above the zone and is the
    // first thing the ray meets, at its top face near 7.28.
    auto hit = physicsOf(w.world()).raycast({1, 50, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &hull);
    EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-3f);
    // Seventy ticks in total bring the cart down to about 0.25. The hull has then passed right
    // through the zone, so exactly one enter and one exit are due.
    w.step(30);
    auto& zone = w.component<test::PhysicsProbe>("Zone");
    EXPECT_EQ(zone.count("enter Hull"), 1);
    EXPECT_EQ(zone.count("exit Hull"), 1);
}

}  // namespace
}  // namespace wf
