/*
 * Moves character controllers through small scenes and checks where they stop, what they report
 * touching and whether they stutter. The first half is a table: walk() builds a case's scene,
 * drives a Walker frame by frame and records positions, feet heights, flags and hits, which the
 * case's check then judges. The second half calls the controller handle directly, for single long
 * moves, platforms, overlaps, hooks and bad input. A controller keeps its skin width clear of what
 * it meets, so most expected positions are a surface plus or minus kSkin or kReach.
 */
#include "tests/engine/physics/sim/PhysicsScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wf::test {

namespace {

constexpr float kSkin = 0.08f;          // default skin width
constexpr float kReach = 0.5f + kSkin;  // default radius plus skin: how far walls stay from the axis

/// What one walk produced, frame by frame.
struct Walk {
    std::vector<Vec3> positions;
    std::vector<float> feet;
    std::vector<unsigned> flags;
    // Unlike the three vectors above, which hold one entry per frame and can be read by the same
    // index, this one collects the contacts of the whole walk in order.
    std::vector<ControllerHit> hits;
};

// One row of the table. The walk lasts frames / fps seconds, so 60 frames at 50 fps and 3 m/s
// cover 3.6 units when nothing is in the way.
struct WalkCase {
    std::string name;
    std::function<void(PhysicsScene&)> build;
    CharacterControllerDesc desc;
    Vec3 feet;
    Vec3 velocity;  // horizontal, m/s
    int frames;
    float fps;
    std::function<void(const Walk&)> check;

    // GoogleTest finds this by argument-dependent lookup and prints the name when a case fails,
    // instead of the raw bytes of the struct.
    friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

Walk walk(const WalkCase& c) {
    PhysicsScene scene;
    c.build(scene);
    Walker w{scene.controller(c.feet, c.desc)};
    Walk out;
    // The hook writes into the local result by reference, so it is valid only during this call; no
    // move is made after the loop.
    w.cc.setContactHook([&](const ControllerHit& h) { out.hits.push_back(h); });
    for (int i = 0; i < c.frames; ++i) {
        out.flags.push_back(w.frame(c.velocity, 1.0f / c.fps));
        out.positions.push_back(w.cc.position());
        out.feet.push_back(feetOf(w.cc));
    }
    return out;
}

bool any(const std::vector<unsigned>& flags, CollisionFlags f) {
    return std::any_of(flags.begin(), flags.end(), [&](unsigned x) { return hasFlag(x, f); });
}

// The vector must not be empty, as max_element would then return end(). The table's walks all have
// at least 50 frames.
float maxOf(const std::vector<float>& v) {
    return *std::max_element(v.begin(), v.end());
}

/// Largest change of position between consecutive frames from `from` on.
float jitter(const Walk& w, std::size_t from) {
    float worst = 0;
    for (std::size_t i = from + 1; i < w.positions.size(); ++i) {
        worst = std::max(worst, glm::length(w.positions[i] - w.positions[i - 1]));
    }
    return worst;
}

CharacterControllerDesc withStepOffset(float offset) {
    CharacterControllerDesc d;
    d.stepOffset = offset;
    return d;
}

void floorOnly(PhysicsScene& s) {
    s.floor();
}

/// A 0.3 high step whose face is at z = 2.
void stepScene(PhysicsScene& s) {
    s.floor();
    s.box({0, 0.15f, 7}, {10, 0.3f, 10});
}

void climbsStep(const Walk& w) {
    EXPECT_NEAR(w.feet.back(), 0.3f + kSkin, 1e-3f);
    EXPECT_GT(w.positions.back().z, 3.0f);
}

/// Where a capsule on the floor stops before the step: a skin from the step's top edge, which
/// is below the capsule's widest part. Bullet rounds box edges by their margin, hence the
/// looser tolerance where this is used.
const float kBeforeStep = 2 - std::sqrt(kReach * kReach - (kReach - 0.3f) * (kReach - 0.3f));

void blockedByStep(const Walk& w) {
    EXPECT_LT(maxOf(w.feet), kSkin + 1e-3f) << "rode up the step";
    EXPECT_NEAR(w.positions.back().z, kBeforeStep, 6e-3f);
    EXPECT_TRUE(hasFlag(w.flags.back(), CollidedSides));
}

/// Walls of a V opening towards −z with its apex at (0, 3), each at 30° to the z axis.
void veeScene(PhysicsScene& s) {
    s.floor();
    for (float side : {-1.0f, 1.0f}) {
        Vec3 along(0.5f * side, 0, -0.8660254f);    // from the apex outwards along the inner face
        Vec3 inward(-0.8660254f * side, 0, -0.5f);  // inner face normal
        // Half the wall's length of 10 outwards from the apex, then half its thickness of 1 back
        // behind the inner face. The inner faces of both walls therefore meet exactly at the apex.
        Vec3 centre = Vec3(0, 1, 3) + along * 5.0f - inward * 0.5f;
        s.box(centre, {1, 2, 10}, lookRotation(along));
    }
}

void rampScene(float degrees, PhysicsScene& s) {
    s.floor();
    s.ramp(degrees, 2, 20);
}

void climbsRamp(float degrees, const Walk& w) {
    float z = w.positions.back().z;
    // 2 s at 3 m/s is 6 units: a walkable slope must not cost horizontal speed.
    EXPECT_GT(z, 5.99f) << "stalled on a walkable slope";
    // Standing on the slope: the feet follow the surface, a little above the contact point.
    EXPECT_NEAR(w.feet.back(), (z - 2) * std::tan(radians(degrees)), 0.5f);
    EXPECT_GT(w.feet.back(), 0.5f * (z - 2) * std::tan(radians(degrees)));
    EXPECT_FALSE(hasFlag(w.flags.back(), CollidedSides));
}

// The round bottom meets the slope before the axis reaches its foot at z = 2. At 45.1° that is
// 0.58 · tan(22.55°) ≈ 0.24 earlier, so a blocked walker stops near z = 1.76 and stays low.
void blockedByRamp(const Walk& w) {
    EXPECT_LT(w.positions.back().z, 2.0f);
    EXPECT_LT(maxOf(w.feet), 0.15f) << "climbed a slope steeper than the limit";
    EXPECT_TRUE(hasFlag(w.flags.back(), CollidedSides));
}

/// A mesh: flat to z = 0, a 25° ramp to z = 4, flat again to z = 15; sections share edges.
MeshData rampSeamMesh() {
    MeshData m;
    float top = 4 * std::tan(radians(25));
    // The flat parts and the ramp are split at extra places such as z = 2, so the walk crosses
    // seams within a plane as well as the two bends at 0 and 4.
    float zs[] = {-10, -5, 0, 2, 4, 8, 15};
    for (float z : zs) {
        float y = z <= 0 ? 0 : (z >= 4 ? top : z * std::tan(radians(25)));
        m.positions.push_back({-5, y, z});
        m.positions.push_back({5, y, z});
    }
    for (std::uint32_t i = 0; i + 1 < std::size(zs); ++i) {
        // Each z adds a left and a right vertex, so section i uses 2i and 2i + 1 with the pair
        // after them. The order a, c, b makes the triangles face upwards.
        std::uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
        m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
    return m;
}

/// A mesh floor meeting a mesh slope at z = 2 along a shared edge.
void meshRampScene(float degrees, PhysicsScene& s) {
    static std::vector<std::unique_ptr<MeshData>> meshes;  // colliders copy, but keep it simple and alive
    auto m = std::make_unique<MeshData>();
    float rise = 20 * std::tan(radians(degrees));
    m->positions = {{-5, 0, -10}, {5, 0, -10}, {-5, 0, 2}, {5, 0, 2}, {-5, rise, 22}, {5, rise, 22}};
    m->indices = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    s.world.createCollider(ColliderDesc::triangleMesh(*m));
    meshes.push_back(std::move(m));
}

/// The 0.3 step as a mesh: floor, the step's face at z = 2 and its top, sharing edges.
void meshStepScene(PhysicsScene& s) {
    static const MeshData mesh = [] {
        MeshData m;
        m.positions = {{-5, 0, -10},  {5, 0, -10},  {-5, 0, 2},     {5, 0, 2},
                       {-5, 0.3f, 2}, {5, 0.3f, 2}, {-5, 0.3f, 12}, {5, 0.3f, 12}};
        // Vertices 2 to 5 all lie at z = 2, two at the foot and two at the top, and form the
        // upright face. Its triangles are wound to face −z, towards the walker.
        m.indices = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5, 4, 6, 5, 5, 6, 7};
        return m;
    }();
    s.world.createCollider(ColliderDesc::triangleMesh(mesh));
}

// Each row follows the fields of WalkCase: name, scene, description, starting feet, velocity,
// frames, fps and check. Empty braces for the description take the controller's defaults.
const std::vector<WalkCase>& walkCases() {
    static const std::vector<WalkCase> cases = {
        {"FlatWalk",
         floorOnly,
         {},
         {0, 0, 0},
         {0, 0, 4},
         50,
         50,
         [](const Walk& w) {
             EXPECT_NEAR(w.positions.back().z, 4.0f, 1e-3f);
             for (std::size_t i = 0; i < w.feet.size(); ++i) {
                 EXPECT_NEAR(w.feet[i], kSkin, 1e-4f) << "frame " << i;
                 // The flags are compared whole, so a stray side contact on flat ground fails the
                 // case too.
                 EXPECT_EQ(w.flags[i], CollidedBelow) << "frame " << i;
             }
         }},
        {"HeadOnWall",
         [](PhysicsScene& s) {
             s.floor();
             s.box({0, 1, 3.5f}, {4, 2, 1});
         },
         {},
         {0, 0, 0},
         {0, 0, 6},
         60,
         50,
         [](const Walk& w) {
             // The wall's face is at z = 3, so the axis stops at 3 − 0.58 = 2.42, although the
             // velocity alone would carry it to 7.2.
             EXPECT_NEAR(w.positions.back().z, 3 - kReach, 2e-3f);
             EXPECT_TRUE(hasFlag(w.flags.back(), CollidedSides));
             EXPECT_LT(jitter(w, 40), 1e-5f);
         }},
        {"SlideAlongWallAt45",
         [](PhysicsScene& s) {
             s.floor();
             s.box({2.5f, 1, 0}, {1, 2, 100});
         },
         {},
         {0, 0, 0},
         {2.828427f, 0, 2.828427f},
         100,
         50,
         [](const Walk& w) {
             EXPECT_NEAR(w.positions.back().x, 2 - kReach, 2e-3f);
             // Sliding keeps the whole component along the wall.
             EXPECT_NEAR(w.positions.back().z, 2.828427f * 2, 0.01f);
             for (std::size_t i = 1; i < w.positions.size(); ++i) {
                 // The speed along the wall is 2.828 m/s, or 0.0566 a frame. Checking each frame
                 // catches a short stall that the end position could hide within its tolerance.
                 EXPECT_GT(w.positions[i].z - w.positions[i - 1].z, 0.99f * 2.828427f / 50)
                     << "stalled at " << i;
             }
         }},
        {"Corner90",
         [](PhysicsScene& s) {
             s.floor();
             s.box({2.5f, 1, 0}, {1, 2, 10});
             s.box({0, 1, 2.5f}, {10, 2, 1});
         },
         {},
         {0, 0, 0},
         {3, 0, 3},
         120,
         50,
         [](const Walk& w) {
             EXPECT_NEAR(w.positions.back().x, 2 - kReach, 2e-3f);
             EXPECT_NEAR(w.positions.back().z, 2 - kReach, 2e-3f);
             // Pushed into two walls at once, the controller must settle and not bounce from one
             // to the other.
             EXPECT_LT(jitter(w, 40), 1e-5f);
         }},
        {"Vee60",
         veeScene,
         {},
         {0, 0, 0},
         {0, 0, 3},
         120,
         50,
         [](const Walk& w) {
             EXPECT_NEAR(w.positions.back().x, 0.0f, 2e-3f);
             // At a distance d from the apex the axis is d · sin 30° = d/2 from both walls.
             // Keeping 0.58 clear needs d = 1.16, so it stops at z = 1.84.
             EXPECT_NEAR(w.positions.back().z, 3 - kReach / 0.5f, 5e-3f);
             EXPECT_LT(jitter(w, 40), 1e-5f);
         }},
        {"StepTallerThanOffset",
         stepScene,
         withStepOffset(0.2f),
         {0, 0, 0},
         {0, 0, 3},
         60,
         50,
         blockedByStep},
        {"StepWithinOffset", stepScene, withStepOffset(0.4f), {0, 0, 0}, {0, 0, 3}, 60, 50, climbsStep},
        {"StepTallerThanOffsetAt240fps",
         stepScene,
         withStepOffset(0.2f),
         {0, 0, 0},
         {0, 0, 3},
         240,
         240,
         blockedByStep},
        {"StepWithinOffsetAt240fps",
         stepScene,
         withStepOffset(0.4f),
         {0, 0, 0},
         {0, 0, 3},
         240,
         240,
         climbsStep},
        // The push down of a grounded walk reaches the floor below a step: no fall, no hop.
        {"StepDown",
         stepScene,
         {},
         {0, 0.3f, 4},
         {0, 0, -3},
         60,
         50,
         [](const Walk& w) {
             EXPECT_NEAR(w.feet.back(), kSkin, 1e-3f);
             // 60 frames at 50 fps last 1.2 s, so the walker ends at 4 − 3.6 = 0.4, well past the
             // step's face at 2.
             EXPECT_NEAR(w.positions.back().z, 4 - 3 * 1.2f, 1e-3f);
             for (std::size_t i = 1; i < w.flags.size(); ++i) {
                 EXPECT_TRUE(hasFlag(w.flags[i], CollidedBelow)) << "left the ground at frame " << i;
             }
         }},
        // Standing on the floor the capsule's top is at 2.08; a ceiling at 2.3 leaves no room for the lift.
        {"StepUnderLowCeiling",
         [](PhysicsScene& s) {
             stepScene(s);
             s.box({0, 2.8f, 0}, {10, 1, 20});
         },
         withStepOffset(0.4f),
         {0, 0, 0},
         {0, 0, 3},
         60,
         50,
         [](const Walk& w) {
             EXPECT_LT(maxOf(w.feet), kSkin + 1e-3f);
             // Feet plus the capsule's height of 2 is its top, which may rise to 2.3 − 0.08 = 2.22
             // at most. From 2.08 that leaves 0.14, less than the 0.3 the step needs.
             EXPECT_LT(maxOf(w.feet) + 2, 2.3f - kSkin + 1e-3f) << "pushed into the ceiling";
             EXPECT_NEAR(w.positions.back().z, kBeforeStep, 6e-3f);
             EXPECT_FALSE(any(w.flags, CollidedAbove)) << "a step lift is no jump";
         }},
        {"StepUnderHighCeiling",
         [](PhysicsScene& s) {
             stepScene(s);
             // The underside is at 2.9 here. Even lifted by the full offset of 0.4, the capsule's
             // top reaches 2.48, so the climb has room.
             s.box({0, 3.4f, 0}, {10, 1, 20});
         },
         withStepOffset(0.4f),
         {0, 0, 0},
         {0, 0, 3},
         60,
         50,
         climbsStep},
        {"Slope30",
         [](PhysicsScene& s) { rampScene(30, s); },
         {},
         {0, 0, 0},
         {0, 0, 3},
         100,
         50,
         [](const Walk& w) { climbsRamp(30, w); }},
        {"Slope44.9",
         [](PhysicsScene& s) { rampScene(44.9f, s); },
         {},
         {0, 0, 0},
         {0, 0, 3},
         100,
         50,
         [](const Walk& w) { climbsRamp(44.9f, w); }},
        {"Slope45.1",
         [](PhysicsScene& s) { rampScene(45.1f, s); },
         {},
         {0, 0, 0},
         {0, 0, 3},
         100,
         50,
         blockedByRamp},
        {"Slope60",
         [](PhysicsScene& s) { rampScene(60, s); },
         {},
         {0, 0, 0},
         {0, 0, 3},
         100,
         50,
         blockedByRamp},
        {"MeshSlope44.9",
         [](PhysicsScene& s) { meshRampScene(44.9f, s); },
         {},
         {0, 0, 0},
         {0, 0, 3},
         100,
         50,
         [](const Walk& w) { climbsRamp(44.9f, w); }},
        {"MeshSlope45.1",
         [](PhysicsScene& s) { meshRampScene(45.1f, s); },
         {},
         {0, 0, 0},
         {0, 0, 3},
         100,
         50,
         blockedByRamp},
        {"MeshStepTallerThanOffset",
         meshStepScene,
         withStepOffset(0.2f),
         {0, 0, 0},
         {0, 0, 3},
         60,
         50,
         [](const Walk& w) {
             EXPECT_LT(maxOf(w.feet), kSkin + 1e-3f) << "rode up the step";
             // Never inside the skin of the sharp edge; sliding off it may leave a little more.
             EXPECT_LE(w.positions.back().z, kBeforeStep + 1e-3f);
             EXPECT_GT(w.positions.back().z, kBeforeStep - 0.02f);
             EXPECT_LT(jitter(w, 40), 1e-4f);
         }},
        {"MeshStepWithinOffset",
         meshStepScene,
         withStepOffset(0.4f),
         {0, 0, 0},
         {0, 0, 3},
         60,
         50,
         climbsStep},
        {"FlatMesh",
         [](PhysicsScene& s) {
             static const MeshData grid = gridMesh(40, 40);
             s.world.createCollider(ColliderDesc::triangleMesh(grid));
         },
         {},
         {-10, 0, -10},
         {3, 0, 2},
         200,
         50,
         [](const Walk& w) {
             for (std::size_t i = 0; i < w.feet.size(); ++i) {
                 EXPECT_NEAR(w.feet[i], kSkin, 1e-4f) << "bump at frame " << i;
                 EXPECT_FALSE(hasFlag(w.flags[i], CollidedSides)) << "seam read as wall at " << i;
             }
             // A contact normal tilted away from vertical would mean that an edge inside the flat
             // mesh had been hit as if it stuck out.
             for (const ControllerHit& h : w.hits) EXPECT_NEAR(h.normal.y, 1.0f, 1e-4f);
             // 200 frames at 50 fps last 4 s, giving 12 units along x and 8 along z. The path is
             // slanted, so it crosses edges of different directions.
             EXPECT_NEAR(w.positions.back().x, -10 + 3 * 4.0f, 1e-3f);
             EXPECT_NEAR(w.positions.back().z, -10 + 2 * 4.0f, 1e-3f);
         }},
        {"RampSeamMesh",
         [](PhysicsScene& s) {
             static const MeshData mesh = rampSeamMesh();
             s.world.createCollider(ColliderDesc::triangleMesh(mesh));
         },
         {},
         {0, 0, -5},
         {0, 0, 3},
         200,
         50,
         [](const Walk& w) {
             float top = 4 * std::tan(radians(25));
             for (std::size_t i = 1; i < w.feet.size(); ++i) {
                 // The path only rises or stays level, so the feet may not drop between frames.
                 // The next check caps them at the upper level plus a skin, about 1.945, which
                 // catches a hop over the crest.
                 EXPECT_GE(w.feet[i], w.feet[i - 1] - 1e-4f) << "dip at frame " << i;
                 EXPECT_LE(w.feet[i], top + kSkin + 1e-4f) << "hop at frame " << i;
                 EXPECT_FALSE(hasFlag(w.flags[i], CollidedSides)) << "seam read as wall at " << i;
                 EXPECT_GT(w.positions[i].z - w.positions[i - 1].z, 0.97f * 3 / 50) << "stalled at " << i;
             }
             EXPECT_NEAR(w.feet.back(), top + kSkin, 1e-3f);
         }},
    };
    return cases;
}

class ControllerWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ControllerWalk, Behaves) {
    const WalkCase& c = GetParam();
    Walk w = walk(c);
    c.check(w);
}

INSTANTIATE_TEST_SUITE_P(Cases, ControllerWalk, ::testing::ValuesIn(walkCases()),
                         [](const ::testing::TestParamInfo<WalkCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "Slope44.9" is registered as "Slope44_9".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace

TEST(ControllerHandle, StandsStillOnWalkableSlopeUnderGravity) {
    PhysicsScene s;
    s.floor();
    s.ramp(30, 0, 20);
    // Above the middle of the slope, dropped onto it.
    Walker w{s.controller({0, 4, 5})};
    for (int i = 0; i < 20; ++i) w.frame({0, 0, 0});
    ASSERT_TRUE(w.grounded);
    Vec3 rest = w.cc.position();
    float drift = 0;
    for (int i = 0; i < 250; ++i) {
        w.frame({0, 0, 0});
        // Drift is measured from the first resting place and not from frame to frame, so a slow
        // creep downhill adds up and shows.
        drift = std::max(drift, glm::length(w.cc.position() - rest));
    }
    EXPECT_LT(drift, 1e-4f);
    EXPECT_TRUE(w.grounded);
}

TEST(ControllerHandle, HeadOnWallStopsOneSkinAwayWithOneContact) {
    PhysicsScene s;
    ColliderId wall = s.box({0, 1, 5.5f}, {4, 2, 1});
    ControllerHandle cc = s.world.createController({}, {0, 1.5f, 0});
    std::vector<ControllerHit> hits;
    cc.setContactHook([&](const ControllerHit& h) { hits.push_back(h); });
    // There is no floor and the move is level, so the wall is the one thing to touch and the flags
    // must be exactly CollidedSides.
    unsigned flags = cc.move({0, 0, 10});
    EXPECT_EQ(flags, CollidedSides);
    EXPECT_NEAR(cc.position().z, 5 - kReach, 2e-3f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, wall);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(hits[0].point.z, 5.0f, 1e-3f);
    EXPECT_NEAR(hits[0].moveDirection.z, 1.0f, 1e-6f);
    // The reported length is the forward way to the wall, 4.42, plus the step offset, so it must
    // not be read as the distance the controller ended up travelling.
    EXPECT_NEAR(hits[0].moveLength, 5 - kReach + cc.desc().stepOffset, 1e-2f);
}

TEST(ControllerHandle, LongMoveDoesNotClimbALedgeJustAboveTheStepOffset) {
    // A long move brings the lifted capsule's round bottom onto the ledge's edge, which it could
    // ride up; a 0.35 ledge is no step for a 0.3 offset.
    for (float ledge : {0.35f, 0.45f}) {
        PhysicsScene s;
        s.floor();
        s.box({0, 0.5f * ledge, 7}, {10, ledge, 10});
        ControllerHandle cc = s.controller({0, 0, 1.2f}, withStepOffset(0.3f));
        cc.move({0, -0.3f, 0.6f});
        EXPECT_NEAR(feetOf(cc), kSkin, 1e-3f) << ledge;
        EXPECT_LT(cc.position().z, 2.0f) << ledge;
    }
    // The counterpart to the loop: a ledge within the offset is climbed in one long move that
    // covers its full distance, 1.2 + 1.5 = 2.7.
    PhysicsScene s;
    s.floor();
    s.box({0, 0.125f, 7}, {10, 0.25f, 10});
    ControllerHandle cc = s.controller({0, 0, 1.2f}, withStepOffset(0.3f));
    cc.move({0, -0.3f, 1.5f});
    EXPECT_NEAR(feetOf(cc), 0.25f + kSkin, 1e-3f) << "a 0.25 ledge is a step";
    EXPECT_NEAR(cc.position().z, 2.7f, 1e-3f);
}

TEST(ControllerHandle, CeilingReportsAbove) {
    PhysicsScene s;
    s.floor();
    s.box({0, 3.08f, 0}, {4, 1, 4});  // bottom 0.5 above the capsule's top
    ControllerHandle cc = s.controller({0, 0, 0});
    unsigned flags = cc.move({0, 1, 0});
    // Moving straight up leaves the floor, so the ceiling alone is reported.
    EXPECT_EQ(flags, CollidedAbove);
    EXPECT_NEAR(cc.position().y + 1, 2.58f - kSkin, 2e-3f);
    EXPECT_FALSE(cc.isGrounded());
    // The velocity is the distance really travelled over the time step, (0.5 − 0.08)/0.02 = 21,
    // not the 50 that was asked for.
    EXPECT_NEAR(cc.velocity().y, (0.5f - kSkin) / Time::kFixedDeltaTime, 0.1f);
}

TEST(ControllerHandle, StartingInsideABoxIsPushedOut) {
    PhysicsScene s;
    s.floor();
    // createController takes the capsule's centre, whereas the scene's controller() helper is
    // given the feet. A centre at 0.9 with a half height of 1 puts the bottom at −0.1.
    ControllerHandle cc = s.world.createController({}, {0, 0.9f, 0});  // bottom 0.1 below the floor's top
    unsigned flags = cc.move({0, -0.01f, 0});
    EXPECT_TRUE(hasFlag(flags, CollidedBelow));
    EXPECT_NEAR(feetOf(cc), kSkin, 2e-3f);
}

TEST(ControllerHandle, PushedOutOfEveryKindOfColliderThatMovedIntoIt) {
    // Each appears 0.1 deep in the capsule's +x side (its axis at x = 0, radius 0.5), where the
    // controller stood a moment before.
    static const MeshData wall = [] {
        MeshData m;
        m.positions = {{0.4f, 0, -2}, {0.4f, 0, 2}, {0.4f, 3, -2}, {0.4f, 3, 2}};
        // Wound so that the wall faces −x, towards the controller.
        m.indices = {0, 1, 2, 2, 1, 3};
        return m;
    }();
    const float centre = 1 + kSkin;
    // Bullet rounds a box's edges by its margin (0.04), which the sphere queries below do not:
    // on an edge the capsule stops up to 0.04 · (√2 − 1) nearer than they see.
    const float edge = 0.017f;
    struct Case {
        const char* name;
        std::function<ColliderId(PhysicsScene&)> add;
        // How much nearer than a full skin the collider may be found; it is taken off the radius
        // of the first check below.
        float rounding = 0;
    };
    const Case cases[] = {
        {"box",
         [&](PhysicsScene& s) {
             return s.box({0.9f, centre, 0}, {1, 2, 1});
         }},
        {"box turned about the vertical, edge on",
         [&](PhysicsScene& s) {
             return s.box({0.4f + 0.7071f, centre, 0}, {1, 2, 1}, angleAxis(45, {0, 1, 0}));
         },
         edge},
        {"tilted box, edge on",
         [&](PhysicsScene& s) {
             // 0.7071 is half the diagonal of the unit square cross-section, so the turned box's
             // edge, like the flat box's face, lies at x = 0.4.
             return s.box({0.4f + 0.7071f, centre, 0}, {1, 1, 2}, angleAxis(45, {0, 0, 1}));
         },
         edge},
        {"sphere",
         [&](PhysicsScene& s) {
             Pose p;
             p.position = {0.9f, centre, 0};
             return s.world.createCollider(ColliderDesc::sphere(0.5f), p);
         }},
        {"another controller",
         [&](PhysicsScene& s) {
             return s.world.createController({}, {0.9f, centre, 0}).collider();
         }},
        {"mesh", [&](PhysicsScene& s) { return s.world.createCollider(ColliderDesc::triangleMesh(wall)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsScene s;
        s.floor();
        ControllerHandle cc = s.controller({0, 0, 0});
        // Settles the controller before the other collider appears, so the sideways shift measured
        // later comes from the push-out alone.
        cc.move({0, -0.01f, 0});
        const ColliderId other = c.add(s);
        cc.move({0, -0.01f, 0});
        EXPECT_LT(cc.position().x, -0.05f);
        EXPECT_NEAR(feetOf(cc), kSkin, 2e-3f) << "left the floor";
        // A skin clear of it now, and no further.
        auto touches = [&](float radius) {
            for (float y : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
                for (ColliderId id : s.world.overlapSphere(cc.position() + Vec3(0, y, 0), radius)) {
                    if (id == other) return true;
                }
            }
            return false;
        };
        EXPECT_FALSE(touches(0.5f + kSkin - 3e-3f - c.rounding));
        EXPECT_TRUE(touches(0.5f + kSkin + 0.03f));
    }
}

TEST(ControllerHandle, LongMovesDoNotTunnel) {
    PhysicsScene s;
    s.floor();
    s.box({0, 1, 10.025f}, {4, 2, 0.05f});  // 5 cm wall
    ControllerHandle cc = s.controller({0, 0, 0});
    // One move of 50 against a wall 0.05 thick: testing only the end position would miss it, so
    // the whole path has to be swept.
    EXPECT_TRUE(hasFlag(cc.move({0, 0, 50}), CollidedSides));
    EXPECT_NEAR(cc.position().z, 10 - kReach, 2e-3f);

    ControllerHandle faller = s.controller({20, 29.5f, 0});
    EXPECT_TRUE(hasFlag(faller.move({0, -30, 0}), CollidedBelow));
    EXPECT_NEAR(feetOf(faller), kSkin, 2e-3f);
    // The first faller would end just 0.5 below the floor, the second 70.5 below it, far too deep
    // for pushing out of an overlap to bring it back.
    ControllerHandle deeper = s.controller({-20, 29.5f, 0});
    EXPECT_TRUE(hasFlag(deeper.move({0, -100, 0}), CollidedBelow));
    EXPECT_NEAR(feetOf(deeper), kSkin, 2e-3f);
}

TEST(ControllerHandle, RidesAMovingPlatform) {
    PhysicsScene s;
    s.floor();
    Pose platform;
    platform.position = {0, 1, 0};
    ColliderId deck = s.world.createCollider(ColliderDesc::box({4, 0.2f, 4}), platform);
    s.world.setBody(deck, BodyDesc{.isKinematic = true});
    Walker w{s.controller({0, 1.1f, 0})};
    const Vec3 velocity(2, 0.5f, 0);
    for (int i = 0; i < 100; ++i) {
        Vec3 delta = velocity * Time::kFixedDeltaTime;
        platform.position += delta;
        s.world.setPose(deck, platform);
        s.world.step();
        // The motor carries its character by the platform's displacement, then walks.
        w.cc.move(delta, Time::kFixedDeltaTime);
        w.frame({0, 0, 0});
        ASSERT_TRUE(w.grounded) << "fell off at step " << i;
        ASSERT_NEAR(feetOf(w.cc), platform.position.y + 0.1f + kSkin, 2e-3f) << "step " << i;
        ASSERT_NEAR(w.cc.position().x, platform.position.x, 1e-3f) << "step " << i;
    }
    EXPECT_NEAR(glm::length(s.world.velocity(deck) - velocity), 0.0f, 1e-3f);
}

TEST(ControllerHandle, RisingPlatformLiftsAControllerThatOnlyAppliesGravity) {
    PhysicsScene s;
    Pose platform;
    platform.position = {0, 0, 0};
    ColliderId deck = s.world.createCollider(ColliderDesc::box({4, 0.2f, 4}), platform);
    s.world.setBody(deck, BodyDesc{.isKinematic = true});
    Walker w{s.controller({0, 0.1f, 0})};
    for (int i = 0; i < 100; ++i) {
        platform.position.y += 0.05f;
        s.world.setPose(deck, platform);
        s.world.step();
        w.frame({0, 0, 0});
    }
    EXPECT_TRUE(w.grounded);
    // The deck rises 0.05 a step and the controller is given no upward motion, so the lift comes
    // from being pushed clear. The tolerance allows it to lag by about one step's rise.
    EXPECT_NEAR(feetOf(w.cc), platform.position.y + 0.1f + kSkin, 0.06f);
    EXPECT_GE(feetOf(w.cc), platform.position.y + 0.1f - 1e-3f) << "sank into the platform";
}

TEST(ControllerHandle, TriggersNeverBlockNorReachTheHook) {
    PhysicsScene s;
    s.floor();
    ColliderDesc trigger = ColliderDesc::box({4, 4, 1});
    trigger.isTrigger = true;
    Pose p;
    p.position = {0, 1, 3};
    s.world.createCollider(trigger, p);
    ControllerHandle cc = s.controller({0, 0, 0});
    int calls = 0;
    cc.setContactHook([&](const ControllerHit& h) {
        ++calls;
        // Checked inside the hook, so a trigger reported at any point of the move fails, whatever
        // the final position is.
        EXPECT_FALSE(s.world.isTrigger(h.collider));
    });
    unsigned flags = cc.move({0, -0.3f, 6});
    EXPECT_NEAR(cc.position().z, 6.0f, 1e-4f);
    EXPECT_EQ(flags, CollidedBelow);
    EXPECT_EQ(calls, 1);  // the floor
}

TEST(ControllerHandle, OtherControllersBlockAndSeeEachOther) {
    PhysicsScene s;
    s.floor();
    ControllerHandle a = s.controller({0, 0, 0});
    ControllerHandle b = s.controller({0, 0, 3});
    a.move({0, -0.1f, 5});
    // Two radii of 0.5 and a single skin separate the axes: the mover stops at 3 − 1 − 0.08 =
    // 1.92. The skins of the two controllers do not add up.
    EXPECT_NEAR(a.position().z, 3 - 2 * 0.5f - kSkin, 2e-3f);
    auto hit = s.world.raycast({0, 1, -5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    // The ray starts behind both controllers and meets a first. This shows that queries see it at
    // its new place without a world step.
    EXPECT_EQ(hit->collider, a.collider());
    EXPECT_EQ(s.world.controller(b.collider()), b);
}

TEST(ControllerHandle, HookMayRemoveColliders) {
    PhysicsScene s;
    s.floor();
    ColliderId wall = s.box({0, 1, 3.5f}, {4, 2, 1});
    ControllerHandle cc = s.controller({0, 0, 0});
    cc.setContactHook([&](const ControllerHit& h) {
        // The wall disappears in the middle of the move that hit it. The move must still finish
        // where the wall stopped it, at 2.42, without touching the destroyed collider again.
        if (h.collider == wall) s.world.destroyCollider(wall);
    });
    cc.move({0, -0.1f, 5});
    EXPECT_FALSE(s.world.isValid(wall));
    EXPECT_NEAR(cc.position().z, 3 - kReach, 2e-3f);

    // Removing the controller itself from its own hook ends its move cleanly.
    ColliderId self = cc.collider();
    cc.setContactHook([&](const ControllerHit&) { s.world.destroyCollider(self); });
    cc.move({0, -0.1f, 0});
    EXPECT_FALSE(s.world.isValid(self));
    EXPECT_FALSE(cc.isValid());
    // Once its controller is destroyed the handle reports itself invalid, and a further move
    // throws instead of being ignored.
    EXPECT_THROW(cc.move({0, 0, 1}), std::out_of_range);
}

TEST(ControllerHandle, SwitchedOffControllerDoesNotMove) {
    PhysicsScene s;
    s.floor();
    ControllerHandle cc = s.controller({0, 0, 0});
    s.world.setEnabled(cc.collider(), false);
    EXPECT_EQ(cc.move({0, 0, 1}), CollidedNone);
    EXPECT_EQ(cc.position().z, 0.0f);
    // A disabled controller is also hidden from queries: this ray passes straight through the
    // place where it stands.
    EXPECT_FALSE(s.world.raycast({0, 1, -5}, {0, 0, 1}));
}

TEST(ControllerHandle, TeleportResolvesOverlapOnNextMove) {
    PhysicsScene s;
    s.floor();
    s.box({5, 1, 0}, {2, 2, 2});
    ControllerHandle cc = s.controller({0, 0, 0});
    cc.setPosition({5, 2.3f, 0});  // bottom 0.7 inside the box, whose top is at 2
    // setPosition places the centre exactly as told, overlap included. Only the next move pushes
    // the capsule out, here upwards by about 0.78 to a skin above the box.
    EXPECT_EQ(cc.position(), Vec3(5, 2.3f, 0));
    cc.move({0, -0.1f, 0});
    EXPECT_GE(feetOf(cc), 2 + kSkin - 2e-3f);
}

TEST(ControllerHandle, RejectsBadDescriptions) {
    PhysicsScene s;
    CharacterControllerDesc d;
    d.radius = 0;
    EXPECT_THROW(s.world.createController(d, {0, 0, 0}), std::invalid_argument);
    // The description is reset before each bad value, so every exception can be traced to a single
    // field.
    d = {};
    d.layer = 32;
    EXPECT_THROW(s.world.createController(d, {0, 0, 0}), std::invalid_argument);
    d = {};
    d.skinWidth = -1;
    EXPECT_THROW(s.world.createController(d, {0, 0, 0}), std::invalid_argument);
    ControllerHandle cc = s.world.createController({}, {0, 0, 0});
    d = {};
    d.slopeLimit = 200;
    EXPECT_THROW(cc.setDesc(d), std::invalid_argument);
    // A rejected setDesc leaves the old description in force, here the default limit of 45°.
    EXPECT_EQ(cc.desc().slopeLimit, 45.0f);
}

}  // namespace wf::test
