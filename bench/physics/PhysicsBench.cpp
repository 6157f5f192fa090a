// Character controllers walking a triangle-mesh terrain with walls and steps, ours against
// Bullet's btKinematicCharacterController on the same world; ray casts through our query layer
// against raw Bullet calls on the same world. Counters report microseconds per character per
// step and per ray.

#include "engine/core/MeshData.h"
#include "engine/physics/sim/Simulation.h"
#include "engine/physics/sim/SimulationImpl.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace wf {
namespace {

constexpr float kHalfSize = 100;  // terrain spans −100…100 in x and z
constexpr int kCells = 200;
constexpr float kSpeed = 3;
constexpr float kGravity = 20;

/// Fixed-seed generator, the same on every platform.
struct Lcg {
    std::uint32_t state = 12345;
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

float terrainHeight(float x, float z) {
    return 0.8f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.3f * std::sin(z * 0.5f);
}

MeshData terrainMesh() {
    MeshData m;
    float step = 2 * kHalfSize / kCells;
    for (int j = 0; j <= kCells; ++j) {
        for (int i = 0; i <= kCells; ++i) {
            float x = -kHalfSize + float(i) * step, z = -kHalfSize + float(j) * step;
            m.positions.push_back({x, terrainHeight(x, z), z});
        }
    }
    auto at = [](int i, int j) { return std::uint32_t(j * (kCells + 1) + i); };
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            m.indices.insert(m.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
            m.indices.insert(m.indices.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    }
    return m;
}

/// Terrain, 60 walls and 60 low steps scattered over it.
void buildScene(Simulation& world, const MeshData& terrain) {
    world.createCollider(ColliderDesc::triangleMesh(terrain));
    Lcg rng;
    for (int i = 0; i < 60; ++i) {
        Pose p;
        p.position = {rng.range(-90, 90), 0, rng.range(-90, 90)};
        p.position.y = terrainHeight(p.position.x, p.position.z) + 1;
        p.rotation = angleAxis(rng.range(0, 180), {0, 1, 0});
        world.createCollider(ColliderDesc::box({8, 4, 0.5f}), p);
    }
    for (int i = 0; i < 60; ++i) {
        Pose p;
        p.position = {rng.range(-90, 90), 0, rng.range(-90, 90)};
        p.position.y = terrainHeight(p.position.x, p.position.z) - 0.3f;  // 0.2 above the ground
        world.createCollider(ColliderDesc::box({3, 1, 3}), p);
    }
}

/// Where character i starts and which way it heads.
void spawn(int i, int count, Vec3& at, float& heading) {
    int side = int(std::ceil(std::sqrt(float(count))));
    float spacing = 160.0f / float(side);
    float x = -80 + spacing * (float(i % side) + 0.5f);
    float z = -80 + spacing * (float(i / side) + 0.5f);
    at = {x, terrainHeight(x, z) + 1.2f, z};
    heading = float(i) * 2.39996f;
}

/// Turns slowly, and back towards the middle near the edge.
Vec3 steer(float& heading, const Vec3& at, int i) {
    heading += 0.01f * float(i % 3 - 1);
    Vec3 dir(std::sin(heading), 0, std::cos(heading));
    if (std::fabs(at.x) > 90 || std::fabs(at.z) > 90) {
        dir = glm::normalize(Vec3(-at.x, 0, -at.z));
        heading = std::atan2(dir.x, dir.z);
    }
    return dir * kSpeed;
}

/// Walked path per character, summed step by step, to show how fast the characters really
/// went: a controller that sticks on walls or steps shows here.
struct Odometer {
    std::vector<Vec3> last;
    double distance = 0;
    std::int64_t steps = 0;
    int fellThrough = 0;

    void record(const std::vector<Vec3>& now) {
        if (!last.empty()) {
            for (std::size_t i = 0; i < now.size(); ++i) {
                Vec3 d = now[i] - last[i];
                distance += std::sqrt(d.x * d.x + d.z * d.z);
            }
            ++steps;
        }
        last = now;
    }
    void finish(const std::vector<Vec3>& now) {
        for (const Vec3& p : now) fellThrough += p.y < terrainHeight(p.x, p.z) - 0.5f ? 1 : 0;
    }
};

void report(benchmark::State& state, int count, const Odometer& odo) {
    state.counters["per_character"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["mean_speed"] = odo.distance / double(count) / (double(odo.steps) * Time::kFixedDeltaTime);
    state.counters["fell_through"] = odo.fellThrough;
}

/// Runs the walk: a warm-up, the timed steps, then a short measured walk for the speed counter.
template <class Tick, class Positions>
void runWalk(benchmark::State& state, int count, Tick&& tick, Positions&& positions) {
    for (int i = 0; i < 50; ++i) tick();
    for (auto _ : state) tick();
    Odometer odo;
    for (int i = 0; i <= 200; ++i) {
        odo.record(positions());
        tick();
    }
    odo.finish(positions());
    report(state, count, odo);
}

void BM_OurController(benchmark::State& state) {
    const int count = int(state.range(0));
    static const MeshData terrain = terrainMesh();
    Simulation world;
    buildScene(world, terrain);
    struct Walker {
        ControllerHandle cc;
        float heading = 0;
        float vy = 0;
        bool grounded = false;
    };
    std::vector<Walker> walkers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec3 at;
        spawn(i, count, at, walkers[std::size_t(i)].heading);
        walkers[std::size_t(i)].cc = world.createController({}, at);
    }
    const float dt = Time::kFixedDeltaTime;
    // As the character motor drives it: gravity, and a push down onto the ground.
    auto tick = [&] {
        for (int i = 0; i < count; ++i) {
            Walker& w = walkers[std::size_t(i)];
            Vec3 v = steer(w.heading, w.cc.position(), i);
            w.vy = w.grounded ? std::min(0.0f, w.vy) - kGravity * dt : w.vy - kGravity * dt;
            Vec3 offset(v.x * dt, w.vy * dt, v.z * dt);
            if (w.grounded) offset.y -= std::max(0.3f, kSpeed * dt);
            w.grounded = hasFlag(w.cc.move(offset, dt), CollidedBelow);
            if (w.grounded) w.vy = 0;
        }
        world.step();
        PhysicsEvent e;
        while (world.pollEvent(e)) {
        }
    };
    auto positions = [&] {
        std::vector<Vec3> p;
        for (const Walker& w : walkers) p.push_back(w.cc.position());
        return p;
    };
    runWalk(state, count, tick, positions);
}

void BM_BulletKinematicController(benchmark::State& state) {
    const int count = int(state.range(0));
    static const MeshData terrain = terrainMesh();
    Simulation world;
    buildScene(world, terrain);
    btDiscreteDynamicsWorld& bullet = world.impl().world;
    btGhostPairCallback ghostPairs;
    world.impl().broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btCapsuleShape capsule(0.5f, 1.0f);  // the same capsule: height 2, radius 0.5
    struct Stock {
        std::unique_ptr<btPairCachingGhostObject> ghost;
        std::unique_ptr<btKinematicCharacterController> kcc;
        float heading = 0;
    };
    std::vector<Stock> stock(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Stock& s = stock[std::size_t(i)];
        Vec3 at;
        spawn(i, count, at, s.heading);
        s.ghost = std::make_unique<btPairCachingGhostObject>();
        s.ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(at)));
        s.ghost->setCollisionShape(&capsule);
        s.ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        s.kcc = std::make_unique<btKinematicCharacterController>(s.ghost.get(), &capsule, 0.3f,
                                                                 btVector3(0, 1, 0));
        s.kcc->setGravity(btVector3(0, -kGravity, 0));
        s.kcc->setMaxSlope(45.0f * 3.14159265f / 180.0f);
        bullet.addCollisionObject(s.ghost.get(), btBroadphaseProxy::CharacterFilter,
                                  btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        bullet.addAction(s.kcc.get());
    }
    auto tick = [&] {
        for (int i = 0; i < count; ++i) {
            Stock& s = stock[std::size_t(i)];
            Vec3 at = toVec(s.ghost->getWorldTransform().getOrigin());
            s.kcc->setWalkDirection(toBt(steer(s.heading, at, i) * Time::kFixedDeltaTime));
        }
        world.step();
        PhysicsEvent e;
        while (world.pollEvent(e)) {
        }
    };
    auto positions = [&] {
        std::vector<Vec3> p;
        for (const Stock& s : stock) p.push_back(toVec(s.ghost->getWorldTransform().getOrigin()));
        return p;
    };
    runWalk(state, count, tick, positions);
    for (Stock& s : stock) {
        bullet.removeAction(s.kcc.get());
        bullet.removeCollisionObject(s.ghost.get());
    }
    world.impl().broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(nullptr);
}

constexpr int kRays = 10000;

struct RaySet {
    std::vector<Vec3> from, to;
    RaySet() {
        Lcg rng;
        for (int i = 0; i < kRays; ++i) {
            Vec3 a(rng.range(-90, 90), rng.range(2, 6), rng.range(-90, 90));
            Vec3 dir = glm::normalize(Vec3(rng.range(-1, 1), rng.range(-0.6f, -0.05f), rng.range(-1, 1)));
            from.push_back(a);
            to.push_back(a + dir * 50.0f);
        }
    }
};

void reportPerRay(benchmark::State& state) {
    state.counters["per_ray"] = benchmark::Counter(
        kRays, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Our raycast: layer mask, trigger filter, inside test, clipping, hit conversion.
void BM_RaycastOurs(benchmark::State& state) {
    static const MeshData terrain = terrainMesh();
    static const RaySet rays;
    Simulation world;
    buildScene(world, terrain);
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRays; ++i) {
            auto hit = world.raycast(rays.from[std::size_t(i)],
                                     rays.to[std::size_t(i)] - rays.from[std::size_t(i)], 50);
            hits += hit ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    reportPerRay(state);
}

/// Raw Bullet on the same world, with the flags our layer uses (exact convex hits, front faces).
void BM_RaycastRawBullet(benchmark::State& state) {
    static const MeshData terrain = terrainMesh();
    static const RaySet rays;
    Simulation world;
    buildScene(world, terrain);
    btDiscreteDynamicsWorld& bullet = world.impl().world;
    const unsigned flags = unsigned(state.range(0));
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRays; ++i) {
            btVector3 a = toBt(rays.from[std::size_t(i)]), b = toBt(rays.to[std::size_t(i)]);
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            cb.m_flags = flags;
            bullet.rayTest(a, b, cb);
            hits += cb.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    reportPerRay(state);
}

/// For scale: one capsule sweep of one unit over the terrain, through the world.
void BM_CapsuleSweepOneUnit(benchmark::State& state) {
    static const MeshData terrain = terrainMesh();
    Simulation world;
    buildScene(world, terrain);
    btDiscreteDynamicsWorld& bullet = world.impl().world;
    btCapsuleShape capsule(0.58f, 1.0f);
    Lcg rng;
    std::vector<btTransform> from;
    for (int i = 0; i < 1000; ++i) {
        float x = rng.range(-80, 80), z = rng.range(-80, 80);
        from.emplace_back(btQuaternion::getIdentity(), btVector3(x, terrainHeight(x, z) + 1.3f, z));
    }
    std::size_t k = 0;
    for (auto _ : state) {
        const btTransform& a = from[k++ % from.size()];
        btTransform b(a.getBasis(), a.getOrigin() + btVector3(0.6f, -0.8f, 0));
        btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), b.getOrigin());
        bullet.convexSweepTest(&capsule, a, b, cb, 0);
        benchmark::DoNotOptimize(cb.m_closestHitFraction);
    }
}

constexpr int kExactRays =
    btTriangleRaycastCallback::kF_FilterBackfaces | btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

BENCHMARK(BM_OurController)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletKinematicController)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastRawBullet)->Arg(kExactRays)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapsuleSweepOneUnit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
