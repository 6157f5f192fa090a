// Character controllers walking a triangle-mesh terrain with walls and steps, ours against
// Bullet's btKinematicCharacterController on the same world (a sparse one and a dense one) over
// the same fixed number of steps, with what the characters did on those timed steps; ray casts
// through our query layer against raw Bullet calls on the same world, and the player's short
// ground probe. Counters report seconds per character per step, per ray and per probe.

#include "bench/Lcg.h"
#include "engine/core/MeshData.h"
#include "engine/physics/sim/Simulation.h"
#include "engine/physics/sim/SimulationImpl.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace wf {
namespace {

constexpr float kHalfSize = 100;  // terrain spans −100…100 in x and z
constexpr int kCells = 200;
constexpr float kSpeed = 3;
constexpr float kGravity = 20;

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

/// A box of the scene as the behaviour checks see it: centre, turn about y, half extents.
struct SceneBox {
    Vec3 centre;
    Quat rotation;
    Vec3 half;
    bool isStep = false;
};

/// The boxes of one world: `walls` walls and as many low steps scattered over the terrain.
std::vector<SceneBox> sceneBoxes(int walls) {
    std::vector<SceneBox> boxes;
    Lcg rng;
    for (int i = 0; i < walls; ++i) {
        SceneBox b;
        b.centre = {rng.range(-90, 90), 0, rng.range(-90, 90)};
        b.centre.y = terrainHeight(b.centre.x, b.centre.z) + 1;
        b.rotation = angleAxis(rng.range(0, 180), {0, 1, 0});
        b.half = {4, 2, 0.25f};
        boxes.push_back(b);
    }
    for (int i = 0; i < walls; ++i) {
        SceneBox b;
        b.centre = {rng.range(-90, 90), 0, rng.range(-90, 90)};
        b.centre.y = terrainHeight(b.centre.x, b.centre.z) - 0.3f;  // 0.2 above the ground
        b.rotation = Quat(1, 0, 0, 0);
        b.half = {1.5f, 0.5f, 1.5f};
        b.isStep = true;
        boxes.push_back(b);
    }
    return boxes;
}

void buildScene(Simulation& world, const MeshData& terrain, const std::vector<SceneBox>& boxes) {
    world.createCollider(ColliderDesc::triangleMesh(terrain));
    for (const SceneBox& b : boxes) {
        Pose p;
        p.position = b.centre;
        p.rotation = b.rotation;
        world.createCollider(ColliderDesc::box(b.half * 2.0f), p);
    }
}

/// The sparse world of the ray benchmarks: 60 walls and 60 steps.
void buildScene(Simulation& world, const MeshData& terrain) {
    buildScene(world, terrain, sceneBoxes(60));
}

/// Both controllers use this capsule: height 2, radius 0.5, centred on the position.
constexpr float kRadius = 0.5f;
constexpr float kHalfSegment = 0.5f;

/// Height of the terrain mesh itself (its triangles, not the smooth function) under x, z.
float meshHeight(float x, float z) {
    const float step = 2 * kHalfSize / kCells;
    const float fx = (x + kHalfSize) / step, fz = (z + kHalfSize) / step;
    const int i = std::clamp(int(std::floor(fx)), 0, kCells - 1);
    const int j = std::clamp(int(std::floor(fz)), 0, kCells - 1);
    const float u = fx - float(i), v = fz - float(j);
    auto h = [&](int di, int dj) {
        return terrainHeight(-kHalfSize + float(i + di) * step, -kHalfSize + float(j + dj) * step);
    };
    if (u + v <= 1) return h(0, 0) + u * (h(1, 0) - h(0, 0)) + v * (h(0, 1) - h(0, 0));
    return h(1, 1) + (1 - u) * (h(0, 1) - h(1, 1)) + (1 - v) * (h(1, 0) - h(1, 1));
}

/// Boxes bucketed on a coarse grid, so the per-step behaviour checks stay cheap.
class BoxGrid {
public:
    explicit BoxGrid(const std::vector<SceneBox>& boxes) : boxes_(boxes), cells_(kSide * kSide) {
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const SceneBox& b = boxes[k];
            const float reach = std::sqrt(b.half.x * b.half.x + b.half.z * b.half.z) + kRadius;
            for (int cz = cell(b.centre.z - reach); cz <= cell(b.centre.z + reach); ++cz) {
                for (int cx = cell(b.centre.x - reach); cx <= cell(b.centre.x + reach); ++cx) {
                    cells_[std::size_t(cz * kSide + cx)].push_back(k);
                }
            }
        }
    }
    /// Deepest penetration of the capsule centred at `at` into any box (0 when clear), and the
    /// step whose top the capsule stands on (−1 when none).
    std::pair<float, int> probe(const Vec3& at) const {
        float depth = 0;
        int onStep = -1;
        for (std::size_t k : cells_[std::size_t(cell(at.z) * kSide + cell(at.x))]) {
            const SceneBox& b = boxes_[k];
            const Vec3 local = glm::inverse(b.rotation) * (at - b.centre);
            // The capsule segment stays vertical in the box frame; a box's distance field grows
            // with |y|, so the segment's closest point is the one nearest y = 0.
            const Vec3 p(local.x, std::clamp(0.0f, local.y - kHalfSegment, local.y + kHalfSegment), local.z);
            const Vec3 q = glm::abs(p) - b.half;
            const float outside = glm::length(glm::max(q, Vec3(0)));
            const float inside = std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f);
            depth = std::max(depth, kRadius - (outside + inside));
            const float bottom = local.y - kHalfSegment - kRadius;
            if (b.isStep && std::fabs(local.x) <= b.half.x && std::fabs(local.z) <= b.half.z &&
                bottom > b.half.y - 0.1f && bottom < b.half.y + 0.15f) {
                onStep = int(k);
            }
        }
        return {depth, onStep};
    }

private:
    static constexpr int kSide = 25;
    static int cell(float v) {
        return std::clamp(int((v + kHalfSize) / (2 * kHalfSize) * kSide), 0, kSide - 1);
    }
    const std::vector<SceneBox>& boxes_;
    std::vector<std::vector<std::size_t>> cells_;
};

/// Where character i starts and which way it heads: on a grid, moved along x off any box.
void spawn(int i, int count, const BoxGrid& grid, Vec3& at, float& heading) {
    int side = int(std::ceil(std::sqrt(float(count))));
    float spacing = 160.0f / float(side);
    float x = -80 + spacing * (float(i % side) + 0.5f);
    float z = -80 + spacing * (float(i / side) + 0.5f);
    at = {x, terrainHeight(x, z) + 1.2f, z};
    for (int tries = 0; tries < 20 && grid.probe(at).first > 0; ++tries) {
        at.x += 0.7f;
        at.y = terrainHeight(at.x, at.z) + 1.2f;
    }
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

/// What the characters did on the timed steps, read after each of them: how fast they went,
/// how often a wall, a step or another character held them up, which step tops they stood on, how deep they
/// sank into boxes and how low into the terrain.
class Behaviour {
public:
    Behaviour(const BoxGrid& grid, int count, std::size_t boxes)
        : grid_(grid), reached_(std::size_t(count) * boxes, false), boxes_(boxes) {}

    void record(const std::vector<Vec3>& now) {
        bucket(now);
        for (std::size_t i = 0; i < now.size(); ++i) {
            const Vec3& p = now[i];
            if (!last_.empty()) {
                const Vec3 d = p - last_[i];
                const float moved = std::sqrt(d.x * d.x + d.z * d.z);
                distance_ += moved;
                const bool blocked = moved < 0.5f * kSpeed * Time::kFixedDeltaTime;
                blocked_ += blocked ? 1 : 0;
                byOthers_ += blocked && besideAnother(now, i) ? 1 : 0;
                ++characterSteps_;
                auto [depth, onStep] = grid_.probe(p);
                deep_ += depth >= 0.05f ? 1 : 0;
                if (onStep >= 0) reached_[i * boxes_ + std::size_t(onStep)] = true;
                const float aboveGround = p.y - kHalfSegment - kRadius - meshHeight(p.x, p.z);
                lowest_ = std::min(lowest_, aboveGround);
                sunk_ += aboveGround < -0.05f ? 1 : 0;
            }
        }
        last_ = now;
    }

    void report(benchmark::State& state, int count, std::int64_t steps) const {
        state.counters["per_character"] = benchmark::Counter(
            double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        const double n = double(std::max<std::int64_t>(characterSteps_, 1));
        state.counters["speed"] = distance_ / n / Time::kFixedDeltaTime;
        state.counters["blocked_pct"] = 100.0 * double(blocked_) / n;
        state.counters["blocked_beside_character_pct"] = 100.0 * double(byOthers_) / n;
        state.counters["step_tops"] = double(std::count(reached_.begin(), reached_.end(), true));
        state.counters["in_wall_5cm_pct"] = 100.0 * double(deep_) / n;
        state.counters["sunk_5cm_pct"] = 100.0 * double(sunk_) / n;
        state.counters["lowest"] = lowest_;
        state.counters["steps"] = double(steps);
    }

private:
    // Characters bucketed on a grid of touching distance, to tell which blocked ones had
    // another character beside them (the stock controllers walk through each other).
    static constexpr float kTouching = 2 * kRadius + 0.3f;
    static constexpr int kSide = int(2 * kHalfSize / kTouching) + 1;
    static int cellOf(float v) { return std::clamp(int((v + kHalfSize) / kTouching), 0, kSide - 1); }

    void bucket(const std::vector<Vec3>& now) {
        head_.assign(std::size_t(kSide * kSide), -1);
        next_.assign(now.size(), -1);
        for (std::size_t i = 0; i < now.size(); ++i) {
            int& h = head_[std::size_t(cellOf(now[i].z) * kSide + cellOf(now[i].x))];
            next_[i] = h;
            h = int(i);
        }
    }

    bool besideAnother(const std::vector<Vec3>& now, std::size_t i) const {
        const int cx = cellOf(now[i].x), cz = cellOf(now[i].z);
        for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, kSide - 1); ++z) {
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, kSide - 1); ++x) {
                for (int k = head_[std::size_t(z * kSide + x)]; k >= 0; k = next_[std::size_t(k)]) {
                    const Vec3 d = now[std::size_t(k)] - now[i];
                    if (std::size_t(k) != i && d.x * d.x + d.z * d.z < kTouching * kTouching) return true;
                }
            }
        }
        return false;
    }

    const BoxGrid& grid_;
    std::vector<int> head_, next_;
    std::vector<Vec3> last_;
    std::vector<bool> reached_;
    std::size_t boxes_;
    double distance_ = 0;
    std::int64_t characterSteps_ = 0, blocked_ = 0, byOthers_ = 0, deep_ = 0, sunk_ = 0;
    float lowest_ = 1e9f;
};

constexpr int kWarmUpSteps = 50;
constexpr int kTimedSteps = 200;

/// Runs the walk: a warm-up, then the timed steps, each followed by an untimed look at where
/// every character is. Both controllers run exactly kTimedSteps timed steps.
template <class Tick, class Positions>
void runWalk(benchmark::State& state, const BoxGrid& grid, std::size_t boxes, int count, Tick&& tick,
             Positions&& positions) {
    for (int i = 0; i < kWarmUpSteps; ++i) tick();
    Behaviour seen(grid, count, boxes);
    seen.record(positions());
    std::int64_t steps = 0;
    for (auto _ : state) {
        tick();
        state.PauseTiming();
        seen.record(positions());
        ++steps;
        state.ResumeTiming();
    }
    seen.report(state, count, steps);
}

/// One world per wall count, built once per process: terrain and boxes are the same for both
/// controllers.
struct WalkWorld {
    std::vector<SceneBox> boxes;
    BoxGrid grid;
    explicit WalkWorld(int walls) : boxes(sceneBoxes(walls)), grid(boxes) {}
    static const WalkWorld& of(int walls) {
        static const WalkWorld sparse(60), dense(600);
        return walls >= 600 ? dense : sparse;
    }
};

void BM_OurController(benchmark::State& state) {
    const int count = int(state.range(0));
    const WalkWorld& scene = WalkWorld::of(int(state.range(1)));
    static const MeshData terrain = terrainMesh();
    Simulation world;
    buildScene(world, terrain, scene.boxes);
    struct Walker {
        ControllerHandle cc;
        float heading = 0;
        float vy = 0;
        bool grounded = false;
    };
    std::vector<Walker> walkers(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vec3 at;
        spawn(i, count, scene.grid, at, walkers[std::size_t(i)].heading);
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
    runWalk(state, scene.grid, scene.boxes.size(), count, tick, positions);
}

/// Bullet's stock controller as its authors set it up: a pair-caching ghost with a capsule,
/// gravity, a 45° slope limit and its default penetration allowance. Its constructor turns the
/// ghost from the default up axis (+z) to +y, so the ghost is stood upright again afterwards.
void BM_BulletKinematicController(benchmark::State& state) {
    const int count = int(state.range(0));
    const WalkWorld& scene = WalkWorld::of(int(state.range(1)));
    static const MeshData terrain = terrainMesh();
    Simulation world;
    buildScene(world, terrain, scene.boxes);
    btDiscreteDynamicsWorld& bullet = world.impl().world;
    btGhostPairCallback ghostPairs;
    world.impl().broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btCapsuleShape capsule(kRadius, 2 * kHalfSegment);
    struct Stock {
        std::unique_ptr<btPairCachingGhostObject> ghost;
        std::unique_ptr<btKinematicCharacterController> kcc;
        float heading = 0;
    };
    std::vector<Stock> stock(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Stock& s = stock[std::size_t(i)];
        Vec3 at;
        spawn(i, count, scene.grid, at, s.heading);
        s.ghost = std::make_unique<btPairCachingGhostObject>();
        s.ghost->setCollisionShape(&capsule);
        s.ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        s.kcc = std::make_unique<btKinematicCharacterController>(s.ghost.get(), &capsule, 0.3f,
                                                                 btVector3(0, 1, 0));
        s.ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(at)));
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
    // Checked on the timed steps: a capsule left on its side would stand about 0.5 high.
    runWalk(state, scene.grid, scene.boxes.size(), count, tick, positions);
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

/// What btCollisionWorld::rayTest hands its broadphase: every proxy along the ray is cast
/// against in full. Walked on Bullet's own trees below, as a stock world would.
struct StockRayWalk : btBroadphaseRayCallback {
    StockRayWalk(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& result)
        : world(world),
          from(btQuaternion::getIdentity(), from),
          to(btQuaternion::getIdentity(), to),
          result(result) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (result.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result.needsCollision(object->getBroadphaseHandle()))
            world.rayTestSingle(from, to, object, object->getCollisionShape(), object->getWorldTransform(),
                                result);
        return true;
    }
    btCollisionWorld& world;
    btTransform from, to;
    btCollisionWorld::RayResultCallback& result;
};

/// Raw Bullet on the same world, with the flags our layer uses (exact convex hits, front faces):
/// btCollisionWorld::rayTest's own walk over Bullet's dynamic trees (not our query grid).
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
            StockRayWalk walk(bullet, a, b, cb);
            world.impl().broadphase.btDbvtBroadphase::rayTest(a, b, walk);
            hits += cb.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    reportPerRay(state);
}

constexpr int kSpheres = 2000;

/// Spheres of radius 0.5 to 2.5 m, centred from half a metre below the ground to 2.5 m above
/// it: most touch the terrain, some the walls and steps.
struct SphereSet {
    std::vector<Vec3> centre;
    std::vector<float> radius;
    SphereSet() {
        Lcg rng;
        for (int i = 0; i < kSpheres; ++i) {
            const float x = rng.range(-90, 90), z = rng.range(-90, 90);
            centre.emplace_back(x, terrainHeight(x, z) + rng.range(-0.5f, 2.5f), z);
            radius.push_back(rng.range(0.5f, 2.5f));
        }
    }
};

/// Per query, and how many colliders a query found, to compare the two sides' work. They may
/// differ by a sphere that grazes a box's edge: ours tests the box as sized, Bullet's contact
/// test rounds its edges by the collision margin.
void reportPerSphere(benchmark::State& state, std::int64_t touched) {
    state.counters["per_query"] = benchmark::Counter(
        kSpheres, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["touched_per_query"] = double(touched) / double(state.iterations()) / double(kSpheres);
}

/// Our sphere overlap: layer mask, trigger filter, exact tests, ids in order.
void BM_OverlapSphereOurs(benchmark::State& state) {
    static const MeshData terrain = terrainMesh();
    static const SphereSet spheres;
    Simulation world;
    buildScene(world, terrain);
    std::vector<ColliderId> found;
    std::int64_t touched = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSpheres; ++i) {
            world.overlapSphere(spheres.centre[std::size_t(i)], spheres.radius[std::size_t(i)], found);
            touched += std::int64_t(found.size());
        }
    }
    reportPerSphere(state, touched);
}

/// Raw Bullet on the same shapes as its authors set it up: a collision world of its own with
/// Bullet's dynamic-tree broadphase, asked with btCollisionWorld::contactTest for a sphere
/// object, each collider counted once when some contact point is touching or inside.
void BM_OverlapSphereRawBullet(benchmark::State& state) {
    static const MeshData terrain = terrainMesh();
    static const SphereSet spheres;
    Simulation world;
    buildScene(world, terrain);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld stock(&dispatcher, &broadphase, &config);
    std::vector<std::unique_ptr<btCollisionObject>> copies;
    const btCollisionObjectArray& ours = world.impl().world.getCollisionObjectArray();
    for (int i = 0; i < ours.size(); ++i) {
        auto& copy = copies.emplace_back(std::make_unique<btCollisionObject>());
        copy->setCollisionShape(ours[i]->getCollisionShape());
        copy->setWorldTransform(ours[i]->getWorldTransform());
        stock.addCollisionObject(copy.get());
    }
    btSphereShape sphere(1);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    struct Touched : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*> objects;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            const btCollisionObject* other = a->getCollisionObject();
            if (other == probeObject) other = b->getCollisionObject();
            if (cp.getDistance() <= 0 && std::find(objects.begin(), objects.end(), other) == objects.end())
                objects.push_back(other);
            return 0;
        }
        const btCollisionObject* probeObject = nullptr;
    } result;
    result.probeObject = &probe;
    std::int64_t touched = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSpheres; ++i) {
            sphere.setUnscaledRadius(spheres.radius[std::size_t(i)]);
            probe.setWorldTransform(
                btTransform(btQuaternion::getIdentity(), toBt(spheres.centre[std::size_t(i)])));
            result.objects.clear();
            stock.contactTest(&probe, result);
            touched += std::int64_t(result.objects.size());
        }
    }
    reportPerSphere(state, touched);
    for (auto& copy : copies) stock.removeCollisionObject(copy.get());
}

/// The player's ground probe: a short ray straight down from a standing character's centre,
/// 1.03 long, as the movement component casts it twice a frame. Over step tops (boxes) or
/// over bare terrain; every probe must find the ground.
void BM_GroundProbe(benchmark::State& state) {
    static const MeshData terrain = terrainMesh();
    const std::vector<SceneBox> boxes = sceneBoxes(60);
    Simulation world;
    buildScene(world, terrain, boxes);
    const bool overSteps = state.range(0) != 0;
    std::vector<Vec3> from;
    Lcg rng;
    for (const SceneBox& b : boxes) {
        if (overSteps != b.isStep) continue;
        if (overSteps) {
            Vec3 top = b.centre + Vec3(rng.range(-1.4f, 1.4f), b.half.y, rng.range(-1.4f, 1.4f));
            from.push_back(top + Vec3(0, 1, 0));
        } else {
            float x = rng.range(-90, 90), z = rng.range(-90, 90);
            from.emplace_back(x, meshHeight(x, z) + 1, z);
        }
    }
    std::int64_t probes = 0, found = 0;
    for (auto _ : state) {
        for (const Vec3& p : from) {
            found += world.raycast(p, {0, -1, 0}, 1.03f) ? 1 : 0;
            ++probes;
        }
    }
    if (found != probes) state.SkipWithError("a ground probe missed the ground");
    state.counters["per_probe"] = benchmark::Counter(
        double(from.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

// {characters, walls}: the sparse world and the dense one, both sides over the same steps.
void walkArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"characters", "walls"})->Iterations(kTimedSteps)->Unit(benchmark::kMillisecond);
    for (int walls : {60, 600}) {
        for (int count : {100, 1000}) b->Args({count, walls});
    }
}
BENCHMARK(BM_OurController)->Apply(walkArgs);
BENCHMARK(BM_BulletKinematicController)->Apply(walkArgs);
BENCHMARK(BM_RaycastOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaycastRawBullet)->Arg(kExactRays)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapSphereOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlapSphereRawBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundProbe)->ArgName("over_steps")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapsuleSweepOneUnit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
