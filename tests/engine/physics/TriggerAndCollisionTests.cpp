// Trigger and collision events reaching components through the physics module.

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsProbe.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::PhysicsProbe;

PhysicsProbe& probe(TestWorld& w, const std::string& name) {
    return w.component<PhysicsProbe>(name);
}

// The walker covers 100 moves of 0.1 along z, so it ends at 10 if nothing stops it. No floor is
// needed because the moves have no vertical part.
TEST(TriggerEvents, ACharacterControllerWalkingThroughReachesBothSides) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Gate", "position": [0, 1, 5], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 2, 1]}}, {"type": "PhysicsProbe"}]},
        {"name": "Walker", "position": [0, 1.1, 0], "components": [{"type": "CharacterController"}, {"type": "PhysicsProbe"}]}]})");
    auto& cc = w.component<CharacterController>("Walker");
    int hitsDuringMoves = 0;
    for (int i = 0; i < 100; ++i) {
        cc.move({0, 0, 0.1f});
        // The hook's records are counted after the move and before the step, and summed over the
        // walk, so a hit in any single move would leave the total above zero.
        hitsDuringMoves += int(probe(w, "Walker").hits.size());
        w.step();
    }
    EXPECT_NEAR(w.object("Walker").transform().position().z, 10, 1e-3f) << "a trigger never blocks";
    EXPECT_EQ(hitsDuringMoves, 0) << "nor reaches the controller's hook";
    for (const char* side : {"Gate", "Walker"}) {
        const PhysicsProbe& p = probe(w, side);
        EXPECT_EQ(p.count("enter"), 1) << side;
        EXPECT_EQ(p.count("exit"), 1) << side;
        // The capsule (1 wide) overlaps the 1-deep gate over 2 units of travel: about 20 ticks.
        EXPECT_GE(p.count("stay"), 15) << side;
        EXPECT_LE(p.count("stay"), 21) << side;
        EXPECT_EQ(p.events.front().substr(0, 5), "enter") << side;
        EXPECT_EQ(p.events.back().substr(0, 4), "exit") << side;
    }
    EXPECT_EQ(probe(w, "Gate").events.front(), "enter Walker");
    EXPECT_EQ(probe(w, "Walker").events.front(), "enter Gate");
    // Both sides are told about the same overlap on the same ticks, so their stay counts must
    // match exactly, whatever the number is.
    EXPECT_EQ(probe(w, "Gate").count("stay"), probe(w, "Walker").count("stay"));
}

TEST(TriggerEvents, ARigidBodyFallingThroughReachesBothSides) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Zone", "position": [0, 3, 0], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}}, {"type": "PhysicsProbe"}]},
        {"name": "Ball", "position": [0, 6, 0], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.25}}, {"type": "Rigidbody"}, {"type": "PhysicsProbe"}]},
        {"name": "Static", "position": [0, 3, 3], "components": [{"type": "BoxCollider"}, {"type": "PhysicsProbe"}]}]})");
    // 150 steps of 0.02 s are 3 s. The ball needs about 1.1 s to fall from 6 to its resting height
    // of 0.25, so it has passed the zone and settled by then.
    w.step(150);
    EXPECT_NEAR(w.object("Ball").transform().position().y, 0.25f, 0.02f) << "fell through onto the floor";
    for (const char* side : {"Zone", "Ball"}) {
        EXPECT_EQ(probe(w, side).count("enter"), 1) << side;
        EXPECT_GE(probe(w, side).count("stay"), 1) << side;
        EXPECT_EQ(probe(w, side).count("exit"), 1) << side;
    }
    // Passing through the zone must not count as a collision. The single one is the landing on the
    // solid floor.
    EXPECT_EQ(probe(w, "Ball").count("collision"), 1) << "the floor";
    EXPECT_TRUE(probe(w, "Static").events.empty())
        << "a static collider beside a static trigger gets nothing";
}

TEST(TriggerEvents, LeavingTheWorldInsideATriggerGivesOneExit) {
    // Each way a body inside a trigger can go away; the trigger hears one exit, the body none.
    const char* ways[] = {"switchOff", "remove", "removeNow", "disableCollider", "disableAll"};
    // The loop variable is a std::string so that the == tests below compare text. With const char*
    // they would compare pointers.
    for (const std::string way : ways) {
        TestWorld w;
        w.load(R"({"objects": [
            {"name": "Zone", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}}, {"type": "PhysicsProbe"}]},
            {"name": "Body", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "PhysicsProbe"}]}]})");
        // The first step gives the enter and the next two a stay each, which is the baseline the
        // later counts build on.
        w.step(3);
        ASSERT_EQ(probe(w, "Zone").count("enter"), 1) << way;
        ASSERT_EQ(probe(w, "Zone").count("stay"), 2) << way;
        GameObject& body = w.object("Body");
        // This reference dangles once the body is destroyed, so it is read after the steps only
        // for the ways that leave the object in existence.
        PhysicsProbe& bodyProbe = probe(w, "Body");
        const std::size_t bodyEvents = bodyProbe.events.size();
        if (way == "switchOff") body.setActive(false);
        if (way == "remove") w->destroy(body);
        if (way == "removeNow") w->destroyImmediate(body);
        if (way == "disableCollider") body.getComponent<Collider>()->setEnabled(false);
        // Off, on and off again with no step in between. The exit belongs to the first switch-off;
        // the brief return must add neither an entry nor a second exit.
        if (way == "disableAll") {
            body.setActive(false);
            body.setActive(true);
            body.setActive(false);
        }
        // Switched back on and off within the frame, it never re-entered: still one exit.
        if (way != "remove") {
            // Switching off, disabling and immediate destruction deliver the exit inside the call
            // itself, before any step runs. A plain destroy is deferred, so it is checked only
            // after the steps below.
            EXPECT_EQ(probe(w, "Zone").count("exit"), 1) << way << ": at once";
        }
        w.step(5);
        EXPECT_EQ(probe(w, "Zone").count("exit"), 1) << way;
        EXPECT_EQ(probe(w, "Zone").events.back(), "exit Body") << way;
        // With "remove" the body still exists during the next step and earns one more stay, 2 + 1
        // = 3. The other ways end the overlap before that step, so the count stays at 2.
        EXPECT_EQ(probe(w, "Zone").count("stay"), way == "remove" ? 3 : 2)
            << way << ": removal waits for the frame's end";
        // A body that leaves by its own doing hears nothing about it, so its event count is still
        // the one taken before it went.
        if (way != "removeNow" && way != "remove") {
            EXPECT_EQ(bodyProbe.events.size(), bodyEvents) << way;
        }
    }
}

TEST(TriggerEvents, TheTriggerGoingAwayGivesTheBodyOneExitAndComingBackANewEntry) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Zone", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}}, {"type": "PhysicsProbe"}]},
        {"name": "Body", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "PhysicsProbe"}]}]})");
    w.step(2);
    w.object("Zone").setActive(false);
    // The surviving side gets its exit from setActive itself, without waiting for a step.
    EXPECT_EQ(probe(w, "Body").count("exit"), 1);
    w.step(2);
    w.object("Zone").setActive(true);
    w.step(2);
    // Two steps give enter and stay, switching off gives exit, the two steps while off give
    // nothing, and two steps after the return give a fresh enter and stay.
    EXPECT_EQ(probe(w, "Body").events,
              (std::vector<std::string>{"enter Zone", "stay Zone", "exit Zone", "enter Zone", "stay Zone"}));
}

TEST(TriggerEvents, AHandlerRemovingItsOwnObjectStopsItsLaterEventsThatStep) {
    // Two bodies enter a pickup in the same step; the pickup removes itself on the first entry.
    for (const char* action : {"remove", "removeNow", "switchOff"}) {
        TestWorld w;
        // The scene text is cut in two around the action's value: the first literal ends just
        // after its opening quote and the second starts with the closing one. A and B sit 1 apart
        // with radius 0.2, so they overlap the pickup but not each other.
        w.load(std::string(R"({"objects": [
            {"name": "Pickup", "components": [{"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 2}},
                {"type": "PhysicsProbe", "fields": {"actOn": "enter", "action": ")") +
               action + R"("}},
                {"type": "PhysicsProbe"}]},
            {"name": "A", "position": [-0.5, 0, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "PhysicsProbe"}]},
            {"name": "B", "position": [0.5, 0, 0], "components": [{"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "PhysicsProbe"}]}]})");
        // The journal is reached through the class and not through a world, so lines from an
        // earlier round would otherwise be counted in this one.
        PhysicsProbe::journal().clear();
        w.step();
        // Returns what one object heard, in order, with its "name: " prefix cut off; rfind with
        // position 0 is a starts-with test. Reading the journal works even after the pickup, and
        // its probes with it, is gone.
        auto heard = [](const std::string& owner) {
            std::vector<std::string> out;
            for (const std::string& line : PhysicsProbe::journal())
                if (line.rfind(owner + ": ", 0) == 0) out.push_back(line.substr(owner.size() + 2));
            return out;
        };
        // Both probes are on the pickup: the second one is skipped too.
        EXPECT_EQ(heard("Pickup"), std::vector<std::string>{"enter A"}) << action;
        w.step(3);
        EXPECT_EQ(heard("Pickup"), std::vector<std::string>{"enter A"}) << action;
        // Each body that heard the pickup come heard it go, once. B's entry, queued behind A's,
        // is dropped once the pickup is gone; with a removal at the frame's end it still arrives.
        for (const char* body : {"A", "B"}) {
            // Expected entries: for "remove" both A and B get 1; for "removeNow" and "switchOff" A
            // gets 1 and B gets 0.
            EXPECT_EQ(probe(w, body).count("enter Pickup"),
                      std::string(action) == "remove" || std::string(body) == "A" ? 1 : 0)
                << action << " " << body;
            // Comparing exits with entries covers both outcomes: one exit after one entry, and no
            // exit for a body that was never told of the pickup.
            EXPECT_EQ(probe(w, body).count("exit Pickup"), probe(w, body).count("enter Pickup"))
                << action << " " << body;
        }
    }
}

TEST(CollisionEvents, BothSidesHearAboutTheOtherWithContactsAndRelativeVelocity) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}, {"type": "PhysicsProbe"}]},
        {"name": "Crate", "position": [0, 2, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"mass": 3}}, {"type": "PhysicsProbe"}]}]})");
    auto& crate = probe(w, "Crate");
    auto& floor = probe(w, "Floor");
    float speed = 0;
    // Steps until the first collision. The speed is read before each step, so after the loop it
    // holds the crate's velocity going into the impact, not the one left by it.
    for (int i = 0; i < 100 && crate.collisions.empty(); ++i) {
        speed = w.component<Rigidbody>("Crate").velocity().y;
        w.step();
    }
    ASSERT_EQ(crate.collisions.size(), 1u);
    ASSERT_EQ(floor.collisions.size(), 1u);
    // c and f below refer to elements inside the probes' vectors, so they are used before the
    // further steps at the end, which could append and move the storage.
    const Collision& c = crate.collisions[0];
    EXPECT_EQ(c.collider, w.object("Floor").getComponent<Collider>().get());
    // The floor has a collider but no Rigidbody, so the crate is given a null rigidbody along with
    // a valid collider and game object.
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(&c.gameObject(), &w.object("Floor"));
    EXPECT_LT(speed, -3);
    // The relative velocity is the other side's minus the receiver's own: 0 − speed, thus positive
    // here. The tolerance of 0.25 leaves room for the gravity of one step, 9.81 · 0.02 ≈ 0.2.
    EXPECT_NEAR(c.relativeVelocity.y, -speed, 0.25f) << "the floor's velocity relative to the falling crate";
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f) << "from the floor towards the crate";
        EXPECT_NEAR(p.point.y, 0, 0.05f);
        EXPECT_EQ(p.thisCollider, w.object("Crate").getComponent<Collider>().get());
        EXPECT_EQ(p.otherCollider, c.collider);
    }
    const Collision& f = floor.collisions[0];
    EXPECT_EQ(f.collider, w.object("Crate").getComponent<Collider>().get());
    EXPECT_EQ(f.rigidbody, w.object("Crate").getComponent<Rigidbody>().get());
    EXPECT_NEAR(f.relativeVelocity.y, speed, 0.25f);
    // The floor's report mirrors the crate's: the normal points towards whoever receives the
    // event, so it turns from +1 to −1, and the relative velocity changes sign as well.
    EXPECT_NEAR(f.contacts[0].normal.y, -1, 1e-3f);
    w.step(50);
    EXPECT_EQ(crate.count("collision"), 1) << "resting contact is not a new entry";
}

TEST(PhysicsEvents, ANullReferenceInAHandlerIsCaughtAndTheOtherSideStillHears) {
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Zone", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}},
            {"type": "PhysicsProbe", "fields": {"actOn": "enter", "action": "null"}}]},
        {"name": "Body", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "PhysicsProbe"}]}]})");
    // The first step raises the enter, in which the zone's handler fails; the second brings the
    // stay.
    w.step(2);
    EXPECT_EQ(w.logCount("NullReferenceException in PhysicsProbe.onTriggerEnter on 'Zone': field 'unset'"),
              1);
    EXPECT_EQ(probe(w, "Body").events, (std::vector<std::string>{"enter Zone", "stay Zone"}));
    // The failure ends that one handler call and does not silence the component, so the zone still
    // gets its stay on the next step.
    EXPECT_EQ(probe(w, "Zone").count("stay"), 1);
}

}  // namespace
}  // namespace wf
