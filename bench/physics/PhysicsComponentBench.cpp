// The physics components in a world: the cost of keeping colliders in step with their
// transforms (before every physics step and query; items are colliders checked), of a ray cast
// through the module in a still level and right after something moved (one per iteration), and
// of whole frames with falling bodies and walking characters (one frame per iteration).

#include "engine/core/Core.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wf {
namespace {

WorldOptions benchOptions() {
    WorldOptions o;
    o.headless = true;
    return o;
}

/// A floor and `statics` crates on a grid, each three deep in the hierarchy like level props,
/// after a few physics steps (which apply the floor's size and settle the broadphase, as in play).
void buildLevel(World& world, int statics) {
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {400, 1, 400};
    struct Settle {
        World& world;
        ~Settle() {
            for (int i = 0; i < 10; ++i) world.step(0.02f);
        }
    } settle{world};
    const int side = int(std::ceil(std::sqrt(float(statics))));
    for (int i = 0; i < statics; ++i) {
        GameObject& group = world.createObject("Group");
        GameObject& pivot = world.createObject("Pivot", &group.transform());
        GameObject& crate = world.createObject("Crate", &pivot.transform());
        group.transform().setPosition(
            {float(i % side) * 4 - 2.0f * side, 0, float(i / side) * 4 - 2.0f * side});
        crate.transform().setLocalPosition({0, 0.5f, 0});
        crate.addComponent<BoxCollider>();
    }
}

void BM_SyncUnmovedColliders(benchmark::State& state) {
    World world(benchOptions());
    buildLevel(world, int(state.range(0)));
    Physics& physics = physicsOf(world);
    for (auto _ : state) physics.syncTransforms();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(physics.colliderCount()));
}
BENCHMARK(BM_SyncUnmovedColliders)->Arg(100)->Arg(1000);

/// Counts on the timed rays what they hit: every ray must end on the floor or on a crate.
struct RayTally {
    std::int64_t crates = 0;
    std::int64_t floor = 0;
    void add(const std::optional<RaycastHit>& hit) {
        if (!hit) return;
        const std::string& name = hit->collider->gameObject().name();
        crates += name == "Crate" ? 1 : 0;
        floor += name == "Floor" ? 1 : 0;
    }
    void report(benchmark::State& state) const {
        const double rays = double(state.iterations());
        state.counters["on_crates"] = double(crates) / rays;
        state.counters["on_floor"] = double(floor) / rays;
        if (crates + floor != state.iterations())
            state.SkipWithError("a timed ray hit neither floor nor crate");
    }
};

/// Where the i-th timed ray goes down: across the middle of the crate field, which every level
/// of this file has (the crates stand on the same 4 m lattice whatever their count), so a ray
/// meets the same crates around it in a small level and a large one and only the size of the
/// level differs.
float rayX(int i) {
    return float(i % 97) * (36.0f / 96.0f) - 18.0f;
}

void BM_RaycastThroughModule(benchmark::State& state) {
    World world(benchOptions());
    buildLevel(world, int(state.range(0)));
    Physics& physics = physicsOf(world);
    RayTally tally;
    int i = 0;
    for (auto _ : state) {
        const float x = rayX(i++);
        tally.add(physics.raycast({x, 10, x * 0.5f}, {0, -1, 0}, 20));
    }
    tally.report(state);
}
BENCHMARK(BM_RaycastThroughModule)->Arg(100)->Arg(1000);

/// The same rays, each right after a trigger carried by the player moved (an enemy's look for
/// the player while the player walks): the query must bring the moved collider up to date first.
void BM_RaycastAfterAMove(benchmark::State& state) {
    World world(benchOptions());
    buildLevel(world, int(state.range(0)));
    GameObject& player = world.createObject("Player");
    player.addComponent<BoxCollider>().isTrigger = true;
    world.step(0.02f);
    Physics& physics = physicsOf(world);
    RayTally tally;
    int i = 0;
    for (auto _ : state) {
        const float x = rayX(i++);
        player.transform().setPosition({x, 30, -x});
        tally.add(physics.raycast({x, 10, x * 0.5f}, {0, -1, 0}, 20));
    }
    tally.report(state);
    auto onPlayer = physics.raycast({player.transform().position().x, 40, -player.transform().position().x},
                                    {0, -1, 0}, 20);
    if (!onPlayer || onPlayer->collider->gameObject().name() != "Player")
        state.SkipWithError("the moved trigger is not where its transform is");
}
BENCHMARK(BM_RaycastAfterAMove)->Arg(100)->Arg(1000);

/// Drives a CharacterController in a circle with gravity, the way the character motor does,
/// and tallies what its moves did, so a run can show the timed steps really walked.
class Walker final : public Component {
public:
    float phase = 0;
    float fall = 0;
    int steps = 0;
    int grounded = 0;
    int blocked = 0;       ///< steps whose move touched something at its sides
    double travelled = 0;  ///< metres, as the controller reported it moved
    void fixedUpdate() override {
        auto cc = getComponent<CharacterController>();
        phase += 0.02f;
        fall = cc->isGrounded() ? 0 : fall - 20 * 0.02f;
        const Vec3 v(std::cos(phase) * 3, fall, std::sin(phase) * 3);
        cc->move(v * 0.02f - Vec3(0, cc->isGrounded() ? cc->stepOffset : 0, 0));
        ++steps;
        grounded += cc->isGrounded() ? 1 : 0;
        blocked += (cc->collisionFlags() & CollidedSides) != 0 ? 1 : 0;
        travelled += double(glm::length(cc->velocity())) * 0.02;
    }
};

void BM_FrameWithBodiesAndWalkers(benchmark::State& state) {
    World world(benchOptions());
    buildLevel(world, 500);
    const int bodies = int(state.range(0));
    for (int i = 0; i < bodies; ++i) {
        GameObject& ball = world.createObject("Ball");
        ball.transform().setPosition({float(i % 20) * 1.5f - 15, 2 + float(i / 20) * 1.5f, 1});
        ball.addComponent<SphereCollider>().radius = 0.4f;
        ball.addComponent<Rigidbody>();
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& walker = world.createObject("Walker");
        walker.transform().setPosition({float(i) * 6 - 30, 1.1f, -20});
        walker.addComponent<CharacterController>();
        walker.addComponent<Walker>().phase = float(i);
    }
    for (int i = 0; i < 50; ++i) world.step(0.02f);  // past the first landings
    for (auto _ : state) world.step(0.02f);
}
BENCHMARK(BM_FrameWithBodiesAndWalkers)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

/// One timed frame, out of line so that a profiler can count it alone (callgrind's
/// --toggle-collect=*timedWalkerFrame*).
[[gnu::noinline]] void timedWalkerFrame(World& world) {
    world.step(0.02f);
}

/// Times whole frames of the walkers after 50 settling frames, and checks on the timed frames
/// that every walker moved on every step; the shares of grounded and blocked steps and the
/// distance walked per step say what the moves did.
void runWalkers(benchmark::State& state, World& world, const std::vector<Walker*>& walkers) {
    for (int i = 0; i < 50; ++i) world.step(0.02f);
    struct Tally {
        int steps, grounded, blocked;
        double travelled;
    };
    std::vector<Tally> start;
    for (Walker* w : walkers) start.push_back({w->steps, w->grounded, w->blocked, w->travelled});
    for (auto _ : state) timedWalkerFrame(world);
    int skipped = 0;
    double grounded = 0, blocked = 0, travelled = 0;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
        const int steps = walkers[i]->steps - start[i].steps;
        skipped += steps != int(state.iterations()) ? 1 : 0;
        grounded += walkers[i]->grounded - start[i].grounded;
        blocked += walkers[i]->blocked - start[i].blocked;
        travelled += walkers[i]->travelled - start[i].travelled;
    }
    const double count = double(walkers.size());
    const double walkerSteps = count * double(state.iterations());
    state.counters["per_walker"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["walkers_not_run"] = skipped;
    state.counters["grounded"] = grounded / walkerSteps;
    state.counters["blocked"] = blocked / walkerSteps;
    state.counters["mm_per_step"] = 1000 * travelled / walkerSteps;
    if (skipped > 0) state.SkipWithError("a walker missed a timed step");
}

Walker& addWalker(World& world, const Vec3& at, float phase) {
    GameObject& walker = world.createObject("Walker");
    walker.transform().setPosition(at);
    walker.addComponent<CharacterController>();
    Walker& w = walker.addComponent<Walker>();
    w.phase = phase;
    return w;
}

/// Whole frames of `count` walkers among as many crates: per-walker cost should not grow with
/// the count. Walkers at the edge of the field meet fewer crates and neighbours than those
/// inside it, so a small field does a little less work per walker than a large one.
void BM_FrameOfWalkers(benchmark::State& state) {
    World world(benchOptions());
    const int count = int(state.range(0));
    buildLevel(world, count);
    const int side = int(std::ceil(std::sqrt(float(count))));
    std::vector<Walker*> walkers;
    for (int i = 0; i < count; ++i) {
        // Between the crates, which stand on a 4 m grid.
        const Vec3 at(float(i % side) * 4 - 2.0f * side + 2, 1.1f, float(i / side) * 4 - 2.0f * side + 2);
        walkers.push_back(&addWalker(world, at, float(i)));
    }
    runWalkers(state, world, walkers);
}
// A fixed count of frames (two laps of the circle), so that two builds time the same walk.
BENCHMARK(BM_FrameOfWalkers)->Arg(100)->Arg(1000)->Iterations(600)->Unit(benchmark::kMicrosecond);

/// The same walk with the same work for every walker whatever their count: each walks in a
/// walled yard of its own, 16 m wide, with a floor tile and four crates placed alike in every
/// yard, and the ten phases it may start at come equally often. (One floor under everyone
/// would not do: Bullet's GJK takes more iterations against a box the farther from the box's
/// centre a capsule stands on it, so walkers spread wider would cost more per step.) What
/// per-walker cost still grows with the count here is the engine's.
void BM_FrameOfWalkersApart(benchmark::State& state) {
    World world(benchOptions());
    const int count = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(float(count))));
    auto box = [&](const char* name, const Vec3& at, const Vec3& size) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().size = size;
    };
    std::vector<Walker*> walkers;
    for (int i = 0; i < count; ++i) {
        const Vec3 yard(float(i % side) * 16 - 8.0f * side, 0, float(i / side) * 16 - 8.0f * side);
        box("Floor", yard - Vec3(0, 0.5f, 0), {16, 1, 16});
        // Blocked walkers leave their circle; the walls keep them in their own yard.
        box("Wall", yard + Vec3(0, 0.5f, 7.5f), {16, 1, 1});
        box("Wall", yard + Vec3(0, 0.5f, -7.5f), {16, 1, 1});
        box("Wall", yard + Vec3(7.5f, 0.5f, 0), {1, 1, 14});
        box("Wall", yard + Vec3(-7.5f, 0.5f, 0), {1, 1, 14});
        for (const Vec3 corner : {Vec3(-2, 0, -2), Vec3(2, 0, -2), Vec3(-2, 0, 2), Vec3(2, 0, 2)})
            box("Crate", yard + corner + Vec3(0, 0.5f, 0), {1, 1, 1});
        walkers.push_back(&addWalker(world, yard + Vec3(0, 1.1f, 0), 0.6f * float(i % 10)));
    }
    runWalkers(state, world, walkers);
}
BENCHMARK(BM_FrameOfWalkersApart)->Arg(100)->Arg(1000)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
