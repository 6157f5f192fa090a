// Euler angles and the transform hierarchy.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wf::test {
namespace {

// The range is written as a negated test so that NaN, for which every comparison is false, is
// refused too. The signbit test catches -0.0, which would pass `>= 0`.
bool inRange(const Vec3& e) {
    for (float a : {e.x, e.y, e.z})
        if (!(a >= 0.0f && a < 360.0f) || std::signbit(a)) return false;
    return true;
}

TEST(Euler, Directions) {
    struct Case {
        Vec3 euler;
        Vec3 axis;
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, vec3::forward, vec3::right},  // +90 yaw turns forward into +x
        {{0, -90, 0}, vec3::forward, vec3::left},
        {{90, 0, 0}, vec3::forward, vec3::down},  // positive pitch looks down
        {{30, 0, 0}, vec3::forward, {0, -0.5f, std::sqrt(3.0f) / 2}},
        {{0, 0, 90}, vec3::right, vec3::up},  // roll turns right into up
        {{0, 180, 0}, vec3::right, vec3::left},
        {{90, 90, 0}, vec3::forward, vec3::down},
        {{0, 90, 90}, vec3::right, vec3::up},  // roll first, then yaw: up is untouched by the yaw
        {{90, 90, 0}, vec3::up, vec3::right},  // pitch first, then yaw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
        // Vectors are compared and not quaternions, since q and -q are the same rotation.
        EXPECT_TRUE(near(fromEuler(c.euler) * c.axis, c.expected));
    }
}

TEST(Euler, RollThenPitchThenYaw) {
    // No component is zero and no two are equal, so a wrong order of the three turns would show in
    // the result.
    const Vec3 v{0.3f, -0.7f, 0.2f};
    // The rightmost factor acts on the vector first: roll 45, then pitch 30, then yaw 60. The
    // arguments of fromEuler stand in x, y, z order, which is pitch, yaw, roll.
    const Quat composed = angleAxis(60, vec3::up) * angleAxis(30, vec3::right) * angleAxis(45, vec3::forward);
    EXPECT_TRUE(near(fromEuler(30, 60, 45) * v, composed * v));
}

TEST(Euler, ReportedIn0To360) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},        {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}},
        {{0, 370, 0}, {0, 10, 0}},     {{0, 360, 0}, {0, 0, 0}},     {{0, -360, 0}, {0, 0, 0}},
        {{0, 0, 719}, {0, 0, 359}},    {{89, 0, 0}, {89, 0, 0}},     {{271, 45, 10}, {271, 45, 10}},
        {{120, 0, 0}, {60, 180, 180}},  // past straight down: the same rotation, told the other way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << ", " << c.in.y << ", " << c.in.z);
        // Goes through a quaternion, which keeps no trace of the angles typed in. So -10 comes
        // back as 350 and 719 as 359, and a pitch of 120 is told as 60 with yaw and roll turned by
        // 180.
        const Vec3 e = toEuler(fromEuler(c.in));
        EXPECT_TRUE(inRange(e)) << e.x << ", " << e.y << ", " << e.z;
        EXPECT_TRUE(near(e, c.out, 2e-3f));
    }
}

TEST(Euler, AnyRotationRoundTrips) {
    // The fixed seed gives the same 2000 rotations in each run, so a failure can be repeated.
    Random r(7);
    for (int i = 0; i < 2000; ++i) {
        const Vec3 in{r.range(-720.0f, 720.0f), r.range(-720.0f, 720.0f), r.range(-720.0f, 720.0f)};
        const Quat q = fromEuler(in);
        const Vec3 e = toEuler(q);
        ASSERT_TRUE(inRange(e)) << e.x << ", " << e.y << ", " << e.z;
        // Compares the rotations and not the angles, because different angle triples can describe
        // the same turn. The bound is on the angle left between the two.
        ASSERT_LT(angleBetween(fromEuler(e), q), 0.05f) << in.x << ", " << in.y << ", " << in.z;
    }
    // Straight up and down (gimbal lock), where roll folds into yaw.
    for (float pitch : {90.0f, -90.0f})
        for (float yaw : {0.0f, 30.0f, 200.0f})
            for (float roll : {0.0f, 45.0f}) {
                // At these pitches yaw and roll turn about the same line, so only their
                // combination can be recovered. Pitch 90, yaw 30, roll 45 is the same rotation as
                // pitch 90, yaw 345, roll 0, which is why the angles themselves are not compared.
                const Quat q = fromEuler(pitch, yaw, roll);
                const Vec3 e = toEuler(q);
                EXPECT_TRUE(inRange(e));
                EXPECT_LT(angleBetween(fromEuler(e), q), 0.05f) << pitch << ", " << yaw << ", " << roll;
            }
}

// ---- hierarchy ----

struct Rig {
    TestWorld w;
    Transform& parent;
    Transform& child;
    // The two objects start as separate roots; each test links them itself to choose how the pose
    // is carried over. The parent's move, yaw and scale all differ from the defaults, so leaving
    // any of them out changes a result.
    Rig() : parent(w->createObject("Parent").transform()), child(w->createObject("Child").transform()) {
        parent.setLocalPosition({1, 0, 0});
        parent.setLocalRotation(fromEuler(0, 90, 0));
        parent.setLocalScale({2, 2, 2});
    }
};

TEST(Hierarchy, WorldPoseComposesDownTheChain) {
    Rig r;
    // With false the local values are kept as they are; they are then set below, relative to the
    // parent.
    r.child.setParent(&r.parent, false);
    r.child.setLocalPosition({0, 0, 1});
    r.child.setLocalRotation(fromEuler(0, 45, 0));
    // Scale first, then yaw, then move: (0,0,1) becomes (0,0,2), then (2,0,0), then (3,0,0).
    EXPECT_TRUE(near(r.child.position(), {3, 0, 0}));
    EXPECT_TRUE(near(r.child.eulerAngles(), {0, 135, 0}));
    EXPECT_TRUE(near(r.child.localEulerAngles(), {0, 45, 0}));
    EXPECT_TRUE(near(r.child.lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(near(r.child.forward(), fromEuler(0, 135, 0) * vec3::forward));

    r.child.setPosition({1, 4, -2});
    EXPECT_TRUE(near(r.child.position(), {1, 4, -2}));
    // The way back runs in reverse: subtracting the parent's place gives (0,4,-2), undoing yaw 90
    // gives (2,4,0) and halving gives (1,2,0).
    EXPECT_TRUE(near(r.child.localPosition(), {1, 2, 0}));  // back through yaw 90 and scale 2
    r.child.setRotation(kIdentity);
    // To face straight ahead in the world the child must undo the parent's yaw of 90, and -90 is
    // reported as 270.
    EXPECT_TRUE(near(r.child.localEulerAngles(), {0, 270, 0}));

    const Vec3 p{0.5f, -1, 3};
    EXPECT_TRUE(near(r.child.inverseTransformPoint(r.child.transformPoint(p)), p));
    // The 1 as fourth component makes p a point, so the matrix applies its translation as well;
    // the matrix and transformPoint must agree.
    EXPECT_TRUE(near(Vec3(r.child.localToWorldMatrix() * Vec4(p, 1)), r.child.transformPoint(p)));
}

TEST(Hierarchy, SetParentKeepingTheWorldPoseOrTheLocalOne) {
    struct Case {
        bool keepWorld;
        Vec3 position, euler, scale;
    };
    // The child starts at (0,0,5), yaw 30, scale 1, at the root.
    const Case cases[] = {
        {true, {0, 0, 5}, {0, 30, 0}, {1, 1, 1}},
        {false, {1 + 10, 0, 0}, {0, 120, 0}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepWorld);
        Rig r;
        r.child.setLocalPosition({0, 0, 5});
        r.child.setLocalRotation(fromEuler(0, 30, 0));
        // Keeping the world pose leaves all three values alone. Keeping the local one runs them
        // through the parent: 5 along z becomes 10 along x plus the parent's 1, yaw 30 + 90 is 120
        // and the scale doubles.
        r.child.setParent(&r.parent, c.keepWorld);
        EXPECT_EQ(r.child.parent(), &r.parent);
        EXPECT_EQ(r.parent.childCount(), 1);
        EXPECT_TRUE(near(r.child.position(), c.position));
        EXPECT_TRUE(near(r.child.eulerAngles(), c.euler));
        EXPECT_TRUE(near(r.child.lossyScale(), c.scale));

        // Back to the root keeping the world pose.
        const Vec3 world = r.child.position();
        // Without a second argument the world pose is kept. At the root, local and world values
        // are the same, so the scale the child had under the parent must now be its local scale.
        r.child.setParent(nullptr);
        EXPECT_EQ(r.parent.childCount(), 0);
        EXPECT_TRUE(near(r.child.position(), world));
        EXPECT_TRUE(near(r.child.localScale(), c.scale));
    }
}

TEST(Hierarchy, FindRootAndCycles) {
    TestWorld w;
    Transform& a = w->createObject("A").transform();
    Transform& b = w->createObject("B", &a).transform();
    Transform& c = w->createObject("C", &b).transform();
    // The path starts at the children of the transform, not at the transform itself, and names
    // each level. "C" alone is not found because the search does not go deeper by itself.
    EXPECT_EQ(a.find("B/C"), &c);
    EXPECT_EQ(a.find("B"), &b);
    EXPECT_EQ(a.find("C"), nullptr);
    EXPECT_EQ(a.find("B/X"), nullptr);
    EXPECT_EQ(&c.root(), &a);
    EXPECT_TRUE(c.isChildOf(a));
    EXPECT_FALSE(a.isChildOf(c));
    EXPECT_TRUE(w->find("A/B/C"));

    a.setParent(&c);  // would make a cycle: refused
    EXPECT_EQ(a.parent(), nullptr);
    // The refused call must leave the old tree whole, with A still its only root.
    EXPECT_EQ(w->rootObjects().size(), 1u);
}

TEST(Hierarchy, MovingAndTurning) {
    TestWorld w;
    Transform& t = w->createObject("T").transform();
    t.setRotation(fromEuler(0, 90, 0));
    // Without a space argument the move follows the object's own axes: at yaw 90 its forward is
    // world +x.
    t.translate({0, 0, 2});
    EXPECT_TRUE(near(t.position(), {2, 0, 0}));
    t.translate({0, 0, 2}, Space::World);
    EXPECT_TRUE(near(t.position(), {2, 0, 2}));
    // Turns about the object's own axes by default, adding 90 to the yaw of 90.
    t.rotate({0, 90, 0});
    EXPECT_TRUE(near(t.eulerAngles(), {0, 180, 0}));
    t.rotate({1, 0, 0}, 90, Space::World);  // world +x pitches it: forward (0,0,-1) turns up
    EXPECT_TRUE(near(t.forward(), vec3::up));
    t.setRotation(kIdentity);
    // The object stands at (2,0,2), so the target lies straight ahead along +z and the rotation
    // stays the identity.
    t.lookAt({2, 0, 12});
    EXPECT_TRUE(near(t.forward(), vec3::forward));
    // Moves the object along a circle about the point and turns it by the same angle: a yaw of 90
    // takes (2,0,2) to (2,0,-2), and the heading goes from 0 to 90.
    t.rotateAround({0, 0, 0}, vec3::up, 90);
    EXPECT_TRUE(near(t.position(), {2, 0, -2}));
    EXPECT_TRUE(near(t.eulerAngles(), {0, 90, 0}));
}

TEST(Hierarchy, ReparentingUnderAnInactiveParentSwitchesTheChildOff) {
    TestWorld w;
    GameObject& off = w->createObject("Off");
    off.setActive(false);
    GameObject& o = w->createObject("O");
    o.addComponent<Recorder>("O");
    // O itself is never switched off; its state follows from its parents alone. That is why moving
    // it back to the root is enough to switch it on and to bring the matching event.
    o.transform().setParent(&off.transform());
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_EQ(events(w.world()).list.back(), "O.onDisable");
    o.transform().setParent(nullptr);
    EXPECT_TRUE(o.activeInHierarchy());
    EXPECT_EQ(events(w.world()).list.back(), "O.onEnable");
}

}  // namespace
}  // namespace wf::test
