// Flight, lifetimes and walls.

#include "tests/combat/CombatTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace combat;

// A kinematic trigger sphere with `mover` (a component entry).
std::string projectile(const std::string& name, const std::string& mover) {
    // The body is kinematic and has no gravity, so physics does not push it and any movement comes
    // from `mover`.
    return R"({"name": ")" + name + R"(", "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.2}},
        {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}}, )" +
           mover + "]}";
}

std::string wall() {
    // The box is 0.5 thick around z = 5, so its near face is at 4.75 and a projectile of radius
    // 0.2 touches it once its centre reaches 4.55.
    return R"({"name": "Wall", "tag": "Wall", "position": [0, 1, 5], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [10, 10, 0.5]}}]})";
}

TEST(Projectiles, FlyAlongTheirTurnedDirectionAtTheirSpeed) {
    struct Case {
        const char* type;
        Vec3 direction;
        Vec3 euler;
        Vec3 after;  // where it is after 0.5 s
    };
    // A direction of length 1 covers 10 units in 0.5 s, a speed of 20. Length 2 covers 20, so the
    // direction is not normalised. A turn of 90 degrees about y sends +z to +x.
    const Case cases[] = {{"BulletShotl", {0, 0, 1}, {0, 0, 0}, {0, 0, 10}},
                          {"MoveForward", {0, 0, 2}, {0, 0, 0}, {0, 0, 20}},
                          {"MoveForward", {0, 0, 1}, {0, 90, 0}, {10, 0, 0}},
                          {"BulletShotl", {1, 0, 0}, {0, 0, 0}, {10, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CombatWorld s;
        s.write("templates/p.json",
                projectile("P", R"({"type": ")" + std::string(c.type) +
                                    R"(", "fields": {"relativeDirection": )" + vec(c.direction) + "}}"));
        s.load({});
        GameObject& p = s.spawn("templates/p.json", {0, 0, 0}, c.euler);
        // 25 frames of 0.02 s make the 0.5 s that the table assumes.
        s.step(25);
        EXPECT_TRUE(approxEqual(p.transform().position(), c.after)) << p.transform().position().z;
    }
}

TEST(Projectiles, ExpireAfterTheirDuration) {
    struct Case {
        const char* type;
        float duration;
    };
    for (const Case c : {Case{"BulletShotl", 1}, Case{"MoveForward", 1}, Case{"DestroyObject", 1.5f},
                         Case{"DestroyObject", 0.3f}}) {
        SCOPED_TRACE(c.type + std::to_string(c.duration));
        CombatWorld s;
        s.write("templates/p.json",
                projectile("P", R"({"type": ")" + std::string(c.type) + R"(", "fields": {"duration": )" +
                                    std::to_string(c.duration) + "}}"));
        s.load({});
        s.spawn("templates/p.json", {0, 50, 0});
        // Rounding matters because a float quotient such as 0.3 / 0.02 can fall just below 15, and
        // a plain cast would then cut it to 14.
        const int frames = static_cast<int>(std::lround(c.duration / 0.02f));
        s.step(frames - 1);
        EXPECT_EQ(s.count("P"), 1);
        // Checking one frame before and one frame after the nominal end leaves room for float
        // error in the summed time.
        s.step(2);
        EXPECT_EQ(s.count("P"), 0);
    }
}

TEST(Projectiles, OnlyBulletShotlStopsAtAWall) {
    CombatWorld s;
    // Both projectiles get 5 s, or 250 frames, and the test runs only 25, so a disappearance
    // cannot be due to their lifetime.
    s.write("templates/shot.json",
            projectile("Shot", R"({"type": "BulletShotl", "fields": {"duration": 5}})"));
    s.write("templates/bolt.json",
            projectile("Bolt", R"({"type": "MoveForward", "fields": {"duration": 5}})"));
    // The post is also a trigger in the line of flight but has no tag, so passing it shows that
    // the tag is what stops a shot, not just any contact.
    s.load({wall(), R"({"name": "Post", "position": [0, 1, 2], "components": [
                {"type": "BoxCollider", "fields": {"isTrigger": true}}]})"});
    s.step();
    GameObject& shot = s.spawn("templates/shot.json", {0, 1, 0});
    GameObject& bolt = s.spawn("templates/bolt.json", {0, 1, 0});
    s.step(10);  // 4 units: through the untagged post
    EXPECT_EQ(s.count("Shot"), 1);
    EXPECT_LT(shot.transform().position().z, 4.6f);
    // At 0.4 units per frame, five more frames would bring the shot to z = 6, so it must have met
    // the wall on the way.
    s.step(5);
    EXPECT_EQ(s.count("Shot"), 0);
    EXPECT_EQ(s.count("Bolt"), 1);
    s.step(10);
    // After 25 frames the bolt is at about 25 × 0.4 = 10, beyond the wall's far face at 5.25.
    EXPECT_GT(bolt.transform().position().z, 9);
}

}  // namespace
}  // namespace wf
