/*
 * Steps small scenes by hand and checks which trigger and collision events the physics world
 * queues, at which step, in which order, and who may still receive them. A test places colliders,
 * moves or removes something between steps, then empties the queue after a step or a few of them.
 * The events are tallied for one pair of colliders at a time, whichever of the two is listed
 * first. Draining after a single step matters where the step number or the order within a step is
 * checked, since events of several steps would otherwise run together.
 */
#include "tests/engine/physics/sim/PhysicsScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wf::test {

namespace {

// Tally of trigger events for one pair. Collision events have no field here, so tests that need
// them read the event list directly.
struct Counts {
    int enter = 0, stay = 0, exit = 0;
};

// Accepts the pair in either order, because an event lists its colliders by index and not by the
// role they play in the test.
bool involves(const PhysicsEvent& e, ColliderId x, ColliderId y) {
    return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

// Events of other pairs are skipped, so a floor contact in the same list does not disturb the
// tally. An empty list gives all zeros.
Counts count(const std::vector<PhysicsEvent>& events, ColliderId x, ColliderId y) {
    Counts c;
    for (const PhysicsEvent& e : events) {
        if (!involves(e, x, y)) continue;
        if (e.type == PhysicsEventType::TriggerEnter) ++c.enter;
        if (e.type == PhysicsEventType::TriggerStay) ++c.stay;
        if (e.type == PhysicsEventType::TriggerExit) ++c.exit;
    }
    return c;
}

// Makes a collider with no body, so by itself it pairs only with something that has a body or is a
// controller. Size is the full extent: 2 along z at centre 5 covers 4 to 6.
ColliderId triggerBox(PhysicsScene& s, const Vec3& centre, const Vec3& size,
                      const Quat& rotation = kIdentity) {
    ColliderDesc d = ColliderDesc::box(size);
    d.isTrigger = true;
    Pose p;
    p.position = centre;
    p.rotation = rotation;
    return s.world.createCollider(d, p);
}

// Uses the declaration order of the enum as the report order, so reordering the enumerators
// changes what expectStepOrder accepts.
int rank(PhysicsEventType t) {
    return int(t);
}

/// The fixed order within a step: entries, stays, exits, collision entries, collision exits,
/// each group by pair.
void expectStepOrder(const std::vector<PhysicsEvent>& step) {
    // Starts at the second event, so an empty or one-event step passes. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    for (std::size_t i = 1; i < step.size(); ++i) {
        const PhysicsEvent& p = step[i - 1];
        const PhysicsEvent& e = step[i];
        ASSERT_LE(rank(p.type), rank(e.type)) << "event " << i;
        // The comparison is strict, so the same pair reported twice with one type in a single step
        // fails as well as a wrong order.
        if (p.type == e.type) {
            ASSERT_TRUE(p.a.index < e.a.index || (p.a.index == e.a.index && p.b.index < e.b.index))
                << "event " << i;
        }
    }
}

}  // namespace

// Fixes the exact steps of entry and exit for a controller at constant speed, and that the steps
// between them report a stay.
TEST(PhysicsEvents, ControllerPassingThroughATrigger) {
    PhysicsScene s;
    s.floor();
    ColliderId trigger = triggerBox(s, {0, 2, 5}, {4, 4, 2});  // z from 4 to 6
    // The 0.05 offset keeps the centre off the exact limits: after move k it is at 0.05 + 0.1 k,
    // so 3.45 at 34 and 3.55 at 35, then 6.45 at 64 and 6.55 at 65.
    ControllerHandle cc = s.controller({0, 0, 0.05f});
    std::vector<PhysicsEvent> all;
    int enteredAt = -1, leftAt = -1;
    for (int k = 1; k <= 100; ++k) {
        cc.move({0, -0.01f, 0.1f});  // moves happen between steps, as in frame ticks
        s.world.step();
        std::vector<PhysicsEvent> step = s.drain();
        expectStepOrder(step);
        Counts c = count(step, trigger, cc.collider());
        if (c.enter) enteredAt = k;
        if (c.exit) leftAt = k;
        all.insert(all.end(), step.begin(), step.end());
    }
    // The capsule (radius 0.5) overlaps while its centre is within (3.5, 6.5): after moves 35 … 64.
    Counts c = count(all, trigger, cc.collider());
    EXPECT_EQ(c.enter, 1);
    // Moves 35 to 64 are 30 overlapping steps; the first reports the entry instead of a stay,
    // which leaves 29.
    EXPECT_EQ(c.stay, 29);
    EXPECT_EQ(c.exit, 1);
    EXPECT_EQ(enteredAt, 35);
    EXPECT_EQ(leftAt, 65);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().a, trigger);  // the lower index comes first
    EXPECT_EQ(all.front().b, cc.collider());
}

// One fall covers both kinds of event: the ball crosses the trigger without a collision being
// reported for it, then lands on the floor and stays there.
TEST(PhysicsEvents, RigidBodyFallingThroughATriggerOntoTheFloor) {
    PhysicsScene s;
    ColliderId floor = s.floor();
    ColliderId trigger = triggerBox(s, {0, 4.5f, 0}, {4, 1, 4});
    ColliderId ball = s.body(ColliderDesc::sphere(0.5f), {0, 10, 0});
    std::vector<PhysicsEvent> all;
    for (int i = 0; i < 150; ++i) {
        s.world.step();
        std::vector<PhysicsEvent> step = s.drain();
        expectStepOrder(step);
        all.insert(all.end(), step.begin(), step.end());
    }
    Counts c = count(all, trigger, ball);
    EXPECT_EQ(c.enter, 1);
    EXPECT_GT(c.stay, 0);
    EXPECT_EQ(c.exit, 1);
    int landings = 0;
    for (const PhysicsEvent& e : all) {
        if (e.type != PhysicsEventType::CollisionEnter) continue;
        // A collision entry between the ball and the trigger would fail here, since floor and ball
        // are the only pair allowed to collide.
        ASSERT_TRUE(involves(e, floor, ball));
        ++landings;
        // Guards the reads of contacts[0] below.
        ASSERT_GT(e.contactCount, 0);
        EXPECT_EQ(e.a, floor);
        // Normals point from b (the ball) towards a (the floor).
        EXPECT_NEAR(e.contacts[0].normal.y, -1.0f, 1e-3f);
        EXPECT_NEAR(e.contacts[0].point.y, 0.0f, 0.03f);
        // Falling 9.5 m: about √(2 g h) on impact; a − b is the floor minus the ball, upward.
        EXPECT_NEAR(e.relativeVelocity.y, std::sqrt(2 * 9.81f * 9.5f), 0.5f);
    }
    EXPECT_EQ(landings, 1);
    EXPECT_NEAR(s.world.pose(ball).position.y, 0.5f, 0.02f);
}

// One way to end an overlap. The two flags say which side canReceive must still accept once the
// exit is polled; a collider that was removed or switched off may not receive it.
struct LeaveCase {
    std::string name;
    std::function<void(PhysicsScene&, ColliderId trigger, ControllerHandle&)> leave;
    bool triggerSurvives;
    bool controllerSurvives;
    // Found by GoogleTest through argument lookup, so a failure prints the case name instead of
    // the raw bytes of the struct.
    friend void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerLeave : public ::testing::TestWithParam<LeaveCase> {};

// However the overlap ends, the pair must get a single exit, even when one of its colliders no
// longer exists.
TEST_P(TriggerLeave, GivesExactlyOneExit) {
    PhysicsScene s;
    s.floor();
    ColliderId trigger = triggerBox(s, {0, 2, 0}, {4, 4, 4});
    ControllerHandle cc = s.controller({0, 0, 0});
    // The id is copied before the case runs, because exits are still matched against it after its
    // collider may have been destroyed.
    ColliderId body = cc.collider();
    s.steps(3);
    std::vector<PhysicsEvent> before = s.drain();
    ASSERT_EQ(count(before, trigger, body).enter, 1);

    GetParam().leave(s, trigger, cc);
    std::vector<PhysicsEvent> exits;
    // The exit is due once; the further steps are there to catch a repeat, or a new entry, which
    // the type check below would reject.
    for (int i = 0; i < 5; ++i) {
        s.world.step();
        PhysicsEvent e;
        while (s.world.pollEvent(e)) {
            ASSERT_TRUE(involves(e, trigger, body));
            ASSERT_EQ(e.type, PhysicsEventType::TriggerExit);
            // Side 0 is e.a and side 1 is e.b, so the trigger's side has to be looked up before
            // the flags can be compared.
            int triggerSide = e.a == trigger ? 0 : 1;
            EXPECT_EQ(s.world.canReceive(e, triggerSide), GetParam().triggerSurvives);
            EXPECT_EQ(s.world.canReceive(e, 1 - triggerSide), GetParam().controllerSurvives);
            exits.push_back(e);
        }
    }
    EXPECT_EQ(exits.size(), 1u);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, TriggerLeave,
                         ::testing::Values(LeaveCase{"ControllerRemoved",
                                                     [](PhysicsScene& s, ColliderId, ControllerHandle& cc) {
                                                         s.world.destroyCollider(cc.collider());
                                                     },
                                                     true, false},
                                           LeaveCase{"ControllerSwitchedOff",
                                                     [](PhysicsScene& s, ColliderId, ControllerHandle& cc) {
                                                         s.world.setEnabled(cc.collider(), false);
                                                     },
                                                     true, false},
                                           LeaveCase{"ControllerTeleportedAway",
                                                     [](PhysicsScene&, ColliderId, ControllerHandle& cc) {
                                                         // Here the position is the capsule's centre, while
                                                         // the scene's controller call takes the feet. At x =
                                                         // 50 it is far outside the trigger, which spans −2
                                                         // to 2.
                                                         cc.setPosition({50, 1.08f, 0});
                                                     },
                                                     true, true},
                                           LeaveCase{"TriggerRemoved",
                                                     [](PhysicsScene& s, ColliderId t, ControllerHandle&) {
                                                         s.world.destroyCollider(t);
                                                     },
                                                     false, true},
                                           LeaveCase{"TriggerSwitchedOff",
                                                     [](PhysicsScene& s, ColliderId t, ControllerHandle&) {
                                                         s.world.setEnabled(t, false);
                                                     },
                                                     false, true}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

// The four steps give entry, stay, exit while switched off, and a second entry: switching back on
// starts a new overlap instead of resuming the old one.
TEST(PhysicsEvents, SwitchedBackOnEntersAgain) {
    PhysicsScene s;
    s.floor();
    ColliderId trigger = triggerBox(s, {0, 2, 0}, {4, 4, 4});
    ControllerHandle cc = s.controller({0, 0, 0});
    std::vector<PhysicsEvent> all;
    auto step = [&] {
        s.world.step();
        std::vector<PhysicsEvent> events = s.drain();
        all.insert(all.end(), events.begin(), events.end());
    };
    step();
    step();
    s.world.setEnabled(trigger, false);
    step();
    s.world.setEnabled(trigger, true);
    step();
    Counts c = count(all, trigger, cc.collider());
    EXPECT_EQ(c.enter, 2);
    EXPECT_EQ(c.exit, 1);
}

TEST(PhysicsEvents, TwoOverlappingTriggersReportInIdOrder) {
    PhysicsScene s;
    s.floor();
    ColliderId first = triggerBox(s, {0, 2, 5}, {4, 4, 2});
    // Shifted 0.2 along z, so its overlap runs from move 37 (centre 3.75) to move 66 (6.65): again
    // 30 steps, hence 29 stays. From 37 to 64 both triggers report in the same step, which puts
    // the order by pair to the test.
    ColliderId second = triggerBox(s, {0, 2.5f, 5.2f}, {4, 4, 2});
    ControllerHandle cc = s.controller({0, 0, 0.05f});
    std::vector<PhysicsEvent> all;
    for (int k = 1; k <= 100; ++k) {
        cc.move({0, -0.01f, 0.1f});
        s.world.step();
        std::vector<PhysicsEvent> step = s.drain();
        expectStepOrder(step);
        all.insert(all.end(), step.begin(), step.end());
    }
    Counts a = count(all, first, cc.collider());
    Counts b = count(all, second, cc.collider());
    EXPECT_EQ(a.enter, 1);
    EXPECT_EQ(a.exit, 1);
    EXPECT_EQ(a.stay, 29);
    EXPECT_EQ(b.enter, 1);
    EXPECT_EQ(b.exit, 1);
    EXPECT_EQ(b.stay, 29);
    EXPECT_EQ(count(all, first, second).enter, 0) << "two static triggers never pair";
}

TEST(PhysicsEvents, OverlapIsByShapeNotBoundingBox) {
    PhysicsScene s;
    // A 2 × 2 box turned 45° about y: a diamond whose faces cut the corners of its bounding box.
    ColliderId diamond = triggerBox(s, {0, 0, 0}, {2, 2, 2}, angleAxis(45, {0, 1, 0}));
    Pose p;
    p.position = {0.9f, 0, 0.9f};  // 0.27 from the nearest face, well inside the bounding box
    ColliderId probe = s.world.createCollider(ColliderDesc::sphere(0.2f), p);
    // Without a body the probe would not pair with the trigger at all, and the first check would
    // pass for the wrong reason. Being kinematic, it also stays where it is put.
    s.world.setBody(probe, BodyDesc{.isKinematic = true});
    s.steps(3);
    EXPECT_EQ(count(s.drain(), diamond, probe).enter, 0);
    // Now 0.99 from the centre along the diagonal, just inside the face at distance 1; before it
    // was 1.27, farther out than the radius of 0.2 can bridge.
    p.position = {0.7f, 0, 0.7f};
    s.world.setPose(probe, p);
    s.world.step();
    EXPECT_EQ(count(s.drain(), diamond, probe).enter, 1);
}

// Both boxes lie inside the trigger in mirrored places, so the kinematic body is the only thing
// that can explain the different result. That box need not move to be reported.
TEST(PhysicsEvents, NeedABodyOrControllerOnOneSide) {
    PhysicsScene s;
    ColliderId trigger = triggerBox(s, {0, 0, 0}, {2, 2, 2});
    ColliderId still = s.box({0.5f, 0, 0}, {1, 1, 1});
    ColliderId moved = s.box({-0.5f, 0, 0}, {1, 1, 1});
    s.world.setBody(moved, BodyDesc{.isKinematic = true});
    s.steps(2);
    std::vector<PhysicsEvent> events = s.drain();
    EXPECT_EQ(count(events, trigger, still).enter, 0);
    EXPECT_EQ(count(events, trigger, moved).enter, 1);
}

TEST(PhysicsEvents, HandlersMayRemoveColliders) {
    PhysicsScene s;
    s.floor();
    ColliderId trigger = triggerBox(s, {0, 2, 0}, {8, 4, 4});
    ControllerHandle a = s.controller({-2, 0, 0});
    ControllerHandle b = s.controller({2, 0, 0});
    s.world.step();
    // Entering a removes b: b's pending entry is dropped, and nothing else arrives for it.
    std::vector<std::pair<PhysicsEventType, ColliderId>> delivered;
    // Asks canReceive right before each side is handled, so a removal made by the first side's
    // handler already counts for the second side and for events still queued.
    auto deliver = [&](auto&& handler) {
        PhysicsEvent e;
        while (s.world.pollEvent(e)) {
            for (int side = 0; side < 2; ++side) {
                if (!s.world.canReceive(e, side)) continue;
                ColliderId self = side == 0 ? e.a : e.b;
                delivered.push_back({e.type, self});
                handler(e, self);
            }
        }
    };
    deliver([&](const PhysicsEvent&, ColliderId self) {
        if (self == a.collider()) s.world.destroyCollider(b.collider());
    });
    for (const auto& [type, who] : delivered) EXPECT_NE(who, b.collider());
    // The entry of a comes first because pairs are sorted by index. Had the entry of b survived
    // the removal, the trigger would have received it too and the count would be three.
    EXPECT_EQ(delivered.size(), 2u);  // the trigger and a, for their entry

    // The trigger removed from a's handler: a still gets its exit, once; the trigger nothing more.
    delivered.clear();
    s.world.step();
    deliver([&](const PhysicsEvent& e, ColliderId self) {
        if (e.type == PhysicsEventType::TriggerStay && self == a.collider()) s.world.destroyCollider(trigger);
    });
    // The second step would show a repeated exit. Together with the two stays delivered before the
    // removal, one exit makes three deliveries.
    s.steps(2);
    deliver([](const PhysicsEvent&, ColliderId) {});
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[0].first, PhysicsEventType::TriggerStay);
    EXPECT_EQ(delivered[1].first, PhysicsEventType::TriggerStay);
    EXPECT_EQ(delivered[2], std::make_pair(PhysicsEventType::TriggerExit, a.collider()));
}

// The controller stands still and the body comes to it, so the contact has to be reported without
// any controller move.
TEST(PhysicsEvents, BodyHittingAControllerCollides) {
    PhysicsScene s;
    s.floor();
    ControllerHandle cc = s.controller({0, 0, 0});
    ColliderId crate = s.body(ColliderDesc::box({0.5f, 0.5f, 0.5f}), {0, 4, 0});
    int hits = 0;
    for (int i = 0; i < 60; ++i) {
        s.world.step();
        for (const PhysicsEvent& e : s.drain()) {
            if (e.type == PhysicsEventType::CollisionEnter && involves(e, cc.collider(), crate)) ++hits;
        }
    }
    // Only a lower bound, since a bouncing crate may separate and land again.
    EXPECT_GE(hits, 1);
    // A crate on top of the capsule has its centre near 2.33, while one that fell through would
    // lie near 0.25.
    EXPECT_GT(s.world.pose(crate).position.y, 2.0f) << "fell through the capsule";
}

// The crate starts exactly on the floor, its centre at half its height.
TEST(PhysicsEvents, CollisionExitWhenSeparated) {
    PhysicsScene s;
    ColliderId floor = s.floor();
    Pose p;
    p.position = {0, 0.5f, 0};
    ColliderId crate = s.world.createCollider(ColliderDesc::box({1, 1, 1}), p);
    s.world.setBody(crate, {});
    s.steps(5);
    std::vector<PhysicsEvent> events = s.drain();
    // Five steps in contact leave a single event: a lasting collision reports no stays, unlike a
    // trigger overlap.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PhysicsEventType::CollisionEnter);
    p.position = {0, 5, 0};
    // Moving the pose queues nothing that this test relies on; the exit is looked for after the
    // next step, when the crate has barely begun to fall from 5.
    s.world.setPose(crate, p);
    s.world.step();
    events = s.drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PhysicsEventType::CollisionExit);
    EXPECT_TRUE(involves(events[0], floor, crate));
}

}  // namespace wf::test
