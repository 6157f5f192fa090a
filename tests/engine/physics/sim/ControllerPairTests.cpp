// A moved controller finds its broadphase pairs (triggers, dynamic bodies) itself while there
// are few of them in the world, and leaves the search to Bullet past that: each case runs in
// both regimes and must see the same events at the same steps.

#include "tests/engine/physics/sim/PhysicsScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace wf::test {

namespace {

ColliderId pairTrigger(PhysicsScene& s, const Vec3& centre, const Vec3& size) {
    ColliderDesc d = ColliderDesc::box(size);
    d.isTrigger = true;
    Pose p;
    p.position = centre;
    return s.world.createCollider(d, p);
}

/// Steps at which the pair's trigger entries and exits were reported.
struct Crossings {
    std::vector<int> enters, exits;
};

void tallyCrossings(PhysicsScene& s, ColliderId x, ColliderId y, int step, Crossings& out) {
    for (const PhysicsEvent& e : s.drain()) {
        if (!((e.a == x && e.b == y) || (e.a == y && e.b == x))) continue;
        if (e.type == PhysicsEventType::TriggerEnter) out.enters.push_back(step);
        if (e.type == PhysicsEventType::TriggerExit) out.exits.push_back(step);
    }
}

void walksThroughATrigger(PhysicsScene& s) {
    s.floor();
    ColliderId trigger = pairTrigger(s, {0, 2, 5}, {4, 4, 2});  // z from 4 to 6
    ControllerHandle cc = s.controller({0, 0, 0.05f});
    Crossings c;
    for (int k = 1; k <= 100; ++k) {
        cc.move({0, -0.01f, 0.1f});
        s.world.step();
        tallyCrossings(s, trigger, cc.collider(), k, c);
    }
    // The capsule (radius 0.5) overlaps while its centre is within (3.5, 6.5).
    EXPECT_EQ(c.enters, std::vector<int>{35});
    EXPECT_EQ(c.exits, std::vector<int>{65});
}

void teleportsInAndOut(PhysicsScene& s) {
    s.floor();
    ColliderId trigger = pairTrigger(s, {10, 1, 0}, {2, 2, 2});
    ControllerHandle cc = s.controller({0, 0, 0});
    Crossings c;
    s.steps(5);  // standing still first
    s.drain();
    cc.setPosition({10, 1.08f, 0});
    s.world.step();
    tallyCrossings(s, trigger, cc.collider(), 1, c);
    s.steps(3);
    s.drain();
    cc.setPosition({-10, 1.08f, 0});
    s.world.step();
    tallyCrossings(s, trigger, cc.collider(), 5, c);
    EXPECT_EQ(c.enters, std::vector<int>{1});
    EXPECT_EQ(c.exits, std::vector<int>{5});
}

void carriedIntoATriggerByAPlatform(PhysicsScene& s) {
    s.floor();
    Pose platform;
    platform.position = {0, 1, 0};
    ColliderId deck = s.world.createCollider(ColliderDesc::box({4, 0.2f, 4}), platform);
    s.world.setBody(deck, BodyDesc{.isKinematic = true});
    ColliderId trigger = pairTrigger(s, {6, 2.5f, 0}, {1, 3, 4});  // x from 5.5 to 6.5
    Walker w{s.controller({0, 1.1f, 0})};
    Crossings c;
    const Vec3 delta(0.05f, 0, 0);
    for (int k = 1; k <= 160; ++k) {
        platform.position += delta;
        s.world.setPose(deck, platform);
        s.world.step();
        tallyCrossings(s, trigger, w.cc.collider(), k, c);
        w.cc.move(delta, Time::kFixedDeltaTime);
        w.frame({0, 0, 0});
        ASSERT_TRUE(w.grounded) << "fell off at step " << k;
    }
    // Its centre rides at 0.05 k after move k and overlaps the trigger within [5, 7) in x.
    EXPECT_EQ(c.enters, std::vector<int>{101});
    EXPECT_EQ(c.exits, std::vector<int>{141});
}

void aCrateRestingOnItFallsWhenItWalksAway(PhysicsScene& s) {
    s.floor();
    ControllerHandle cc = s.controller({0, 0, 0});
    ColliderId crate = s.body(ColliderDesc::box({0.6f, 0.6f, 0.6f}), {0, 2.6f, 0});
    s.steps(150);  // landed on the capsule's top and gone to sleep there
    ASSERT_GT(s.world.pose(crate).position.y, 2.0f);
    for (int k = 0; k < 40; ++k) {
        cc.move({0.05f, -0.01f, 0});
        s.world.step();
    }
    s.steps(100);
    EXPECT_NEAR(s.world.pose(crate).position.y, 0.3f, 0.05f) << "left hanging in the air";
}

}  // namespace

struct PairCase {
    std::string name;
    std::function<void(PhysicsScene&)> run;
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

class ControllerPairs : public ::testing::TestWithParam<std::tuple<PairCase, bool>> {};

TEST_P(ControllerPairs, SameEventsWithFewOrManyPartners) {
    const auto& [c, many] = GetParam();
    PhysicsScene s;
    if (many) {
        // Far-off triggers nobody reaches: enough of them that Bullet does the pair search.
        for (int i = 0; i < 80; ++i)
            pairTrigger(s, {150 + 3 * float(i % 10), 1, 150 + 3 * float(i / 10)}, {1, 1, 1});
    }
    c.run(s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerPairs,
    ::testing::Combine(::testing::Values(PairCase{"WalksThroughATrigger", walksThroughATrigger},
                                         PairCase{"TeleportsInAndOut", teleportsInAndOut},
                                         PairCase{"CarriedIntoATriggerByAPlatform",
                                                  carriedIntoATriggerByAPlatform},
                                         PairCase{"ACrateRestingOnItFallsWhenItWalksAway",
                                                  aCrateRestingOnItFallsWhenItWalksAway}),
                       ::testing::Bool()),
    [](const auto& info) {
        return std::get<0>(info.param).name + (std::get<1>(info.param) ? "Many" : "Few");
    });

}  // namespace wf::test
