// The busiest fight: the player walking a circle and shooting, N enemies hunting it (half melee,
// half ranged, every one searching a sphere of 15 and casting its ground ray each frame), 200
// props, and the carriers in flight — logic and physics, one frame per iteration, at the same
// enemy density for 50 and 500 enemies. Then the enemy search alone, through the allocating
// overlap and through the caller's buffer, and one sphere overlap through our query layer
// against the same query in raw Bullet calls on the same world.
//
// Counters: per_enemy (time per enemy per frame), hunting (enemies holding the player at the
// end), damage (health taken during the timed frames), found (colliders per overlap), allocs
// (heap allocations per iteration).

#include "bench/Lcg.h"
#include "combat/AIset.h"
#include "combat/Status.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/sim/SimulationImpl.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

// Every heap allocation of the program is counted, so a benchmark can say how many its timed
// work made. GCC takes the replaced pair for a mismatched one once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace wf {
namespace {

/// The fight's templates and controller in a content folder of the benchmark's own.
class Content {
public:
    Content() {
        root_ =
            std::filesystem::temp_directory_path() / ("wayfarer-combat-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_);
        write("anim/enemy.json", R"({"parameters": [{"name": "Run", "type": "bool"},
            {"name": "Attack", "type": "trigger"}, {"name": "Hurt", "type": "trigger"}],
            "states": [{"name": "Idle"}, {"name": "Run"}, {"name": "Attack"}],
            "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "mode": "If"}]},
                            {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "mode": "IfNot"}]}],
            "anyStateTransitions": [{"to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}]}]})");
        write("templates/sound.json",
              R"({"name": "Sound", "components": [{"type": "DestroyObject", "fields": {"duration": 0.3}}]})");
        write("templates/swing.json", R"({"name": "Swing", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.9}},
            {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
            {"type": "BulletStatus", "fields": {"damage": 1, "damageMax": 3, "flinch": true}},
            {"type": "DestroyObject", "fields": {"duration": 0.15}}]})");
        write("templates/bolt.json", R"({"name": "Bolt", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}},
            {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
            {"type": "BulletStatus", "fields": {"damage": 1, "damageMax": 3}},
            {"type": "BulletShotl", "fields": {"Speed": 11, "duration": 2}}]})");
        write("templates/arrow.json", R"({"name": "Arrow", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}},
            {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}},
            {"type": "BulletStatus", "fields": {"damage": 1, "damageMax": 2, "flinch": true}},
            {"type": "BulletShotl", "fields": {"Speed": 24, "duration": 1.2}}]})");
        write("templates/dead.json", R"({"name": "Dead"})");
    }
    ~Content() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::string root() const { return root_.string(); }

private:
    void write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    std::filesystem::path root_;
};

const Content& content() {
    static const Content c;
    return c;
}

/// Walks the player in a circle of radius 6 and looses an arrow along its facing every 0.25 s.
class CircleArcher final : public Component {
public:
    float angle = 0;
    float reload = 0;
    Asset<Template> arrow;
    void update() override {
        const float dt = time().deltaTime;
        angle += 0.4f * dt;
        const Vec3 target(std::cos(angle) * 6, transform().position().y, std::sin(angle) * 6);
        const Vec3 step = target - transform().position();
        getComponent<CharacterController>()->move(step);
        if (glm::dot(step, step) > 1e-8f) transform().setRotation(lookRotation({step.x, 0, step.z}));
        if ((reload += dt) > 0.25f) {
            reload = 0;
            world().instantiate(*arrow, transform().position() + transform().forward() * 0.8f,
                                transform().rotation());
        }
    }
};
const Registration<CircleArcher> kCircleArcher("BenchCircleArcher", [](auto& t) { WF_FIELDS(t, arrow); });

WorldOptions options() {
    WorldOptions o;
    o.headless = true;
    o.contentRoot = content().root();
    return o;
}

/// Radius of the fight for `enemies`, keeping the density of 50 enemies in a radius of 20.
float arenaRadius(int enemies) {
    return 20 * std::sqrt(float(enemies) / 50);
}

constexpr int kHuge = 1 << 30;  // health nobody runs out of

/// The arena: floor, 200 props, the archer and `enemies` enemies, half melee and half ranged.
void buildFight(World& world, int enemies) {
    const float r = arenaRadius(enemies);
    Lcg rng;
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {4 * r + 20, 1, 4 * r + 20};
    for (int i = 0; i < 200; ++i) {
        GameObject& prop = world.createObject("Prop");
        float x, z;
        do {
            x = rng.range(-r, r);
            z = rng.range(-r, r);
        } while (x * x + z * z < 64);  // the player's circle stays clear
        prop.transform().setPosition({x, 0.5f, z});
        prop.transform().setEulerAngles({0, rng.range(0, 90), 0});
        prop.addComponent<BoxCollider>();
    }
    AssetStore& assets = world.assets();
    GameObject& player = world.createObject("Player");
    player.setTag("Player");
    player.transform().setPosition({6, 1.01f, 0});
    player.addComponent<CharacterController>().skinWidth = 0.01f;
    Status& hero = player.addComponent<Status>();
    hero.maxHealth = hero.health = kHuge;
    hero.deathBody = assets.load<Template>("templates/dead.json");
    player.addComponent<CircleArcher>().arrow = assets.load<Template>("templates/arrow.json");

    for (int i = 0; i < enemies; ++i) {
        GameObject& e = world.createObject("Enemy");
        const float a = rng.range(0, 6.2832f), d = rng.range(3, r);
        e.transform().setPosition({std::cos(a) * d, 1.01f, std::sin(a) * d});
        AIset& ai = e.addComponent<AIset>();  // before the controller, as in the level
        e.addComponent<CharacterController>().skinWidth = 0.01f;
        Status& s = e.addComponent<Status>();
        s.maxHealth = s.health = kHuge;
        s.deathBody = hero.deathBody;
        e.addComponent<AudioSource>().playOnAwake = false;
        Animator& anim = e.addComponent<Animator>();
        anim.controller = assets.load<AnimatorController>("anim/enemy.json");
        ai.anim = Ref<Animator>(&anim);
        ai.attackSound = assets.load<Template>("templates/sound.json");
        const bool ranged = i % 2 == 1;
        ai.bulletPrefab = assets.load<Template>(ranged ? "templates/bolt.json" : "templates/swing.json");
        ai.approachDistance = ranged ? 8.0f : 2.0f;
        ai.agrDistance = 60;
        ai.lostSight = 1000;
    }
}

double totalHealthTaken(World& world) {
    double taken = 0;
    for (Status* s : world.findObjectsOfType<Status>()) taken += double(kHuge - s->health);
    return taken;
}

void BM_ArenaFrame(benchmark::State& state) {
    const int enemies = int(state.range(0));
    World world(options());
    buildFight(world, enemies);
    for (int i = 0; i < 120; ++i) world.step(1.0f / 60);  // the hunt is on and carriers are flying
    const double before = totalHealthTaken(world);
    for (auto _ : state) world.step(1.0f / 60);
    int hunting = 0;
    for (AIset* ai : world.findObjectsOfType<AIset>()) hunting += ai->followTarget ? 1 : 0;
    state.counters["hunting"] = hunting;
    state.counters["damage"] = totalHealthTaken(world) - before;
    state.counters["per_enemy"] = benchmark::Counter(
        enemies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArenaFrame)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

/// One frame's enemy search on its own: a sphere of 15 and a ground ray for each enemy.
template <bool Buffered>
void enemySearch(benchmark::State& state) {
    World world(options());
    buildFight(world, int(state.range(0)));
    world.step(1.0f / 60);
    Physics& physics = physicsOf(world);
    std::vector<Vec3> at;
    for (AIset* ai : world.findObjectsOfType<AIset>()) at.push_back(ai->transform().position());
    std::vector<Collider*> found;
    std::size_t total = 0, players = 0;
    const std::uint64_t allocs0 = gAllocations.load();
    for (auto _ : state) {
        for (const Vec3& p : at) {
            if constexpr (Buffered)
                physics.overlapSphere(p, 15, found);
            else
                found = physics.overlapSphere(p, 15);
            total += found.size();
            for (Collider* c : found) players += c->gameObject().compareTag("Player") ? 1 : 0;
            benchmark::DoNotOptimize(physics.raycast(p, vec3::down, 1.03f));
        }
    }
    const double n = double(state.iterations());
    state.counters["found"] = double(total) / (n * double(at.size()));
    state.counters["players"] = double(players) / n;
    state.counters["allocs"] = double(gAllocations.load() - allocs0) / n;
}
void BM_EnemySearchAllocating(benchmark::State& state) {
    enemySearch<false>(state);
}
void BM_EnemySearchBuffered(benchmark::State& state) {
    enemySearch<true>(state);
}
BENCHMARK(BM_EnemySearchAllocating)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnemySearchBuffered)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

/// The same kind of arena straight in the physics world: 200 props, 50 capsules to query from.
struct OverlapScene {
    Simulation world;
    std::vector<Vec3> centres;
    OverlapScene() {
        Lcg rng;
        const float r = arenaRadius(50);
        Pose floor;
        floor.position = {0, -0.5f, 0};
        world.createCollider(ColliderDesc::box({4 * r + 20, 1, 4 * r + 20}), floor);
        for (int i = 0; i < 200; ++i) {
            Pose p;
            p.position = {rng.range(-r, r), 0.5f, rng.range(-r, r)};
            p.rotation = angleAxis(rng.range(0, 90), vec3::up);
            world.createCollider(ColliderDesc::box({1, 1, 1}), p, std::uint64_t(i + 1));
        }
        for (int i = 0; i < 50; ++i) {
            const Vec3 at(rng.range(-r, r), 1.01f, rng.range(-r, r));
            world.createController({}, at, std::uint64_t(1000 + i));
            centres.push_back(at);
        }
    }
};

void BM_OverlapSphereOurs(benchmark::State& state) {
    OverlapScene s;
    std::vector<ColliderId> found;
    std::size_t total = 0, k = 0;
    const std::uint64_t allocs0 = gAllocations.load();
    for (auto _ : state) {
        s.world.overlapSphere(s.centres[k++ % s.centres.size()], 15, found);
        total += found.size();
    }
    state.counters["found"] = double(total) / double(state.iterations());
    state.counters["allocs"] = double(gAllocations.load() - allocs0) / double(state.iterations());
}
BENCHMARK(BM_OverlapSphereOurs);

/// Raw Bullet: a sphere object and contactTest on the same world, each touched object kept once
/// in a reused buffer; no layer or trigger filter and no ordering.
void BM_OverlapSphereRawBullet(benchmark::State& state) {
    OverlapScene s;
    btDiscreteDynamicsWorld& bullet = s.world.impl().world;
    btSphereShape sphere(15);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    struct Collect : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        std::vector<const btCollisionObject*> found;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (cp.getDistance() > 0) return 0;
            const btCollisionObject* other =
                a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
            if (found.empty() || found.back() != other) found.push_back(other);
            return 0;
        }
    } cb;
    cb.self = &query;
    cb.found.reserve(512);
    std::size_t total = 0, k = 0;
    const std::uint64_t allocs0 = gAllocations.load();
    for (auto _ : state) {
        query.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), toBt(s.centres[k++ % s.centres.size()])));
        cb.found.clear();
        bullet.contactTest(&query, cb);
        total += cb.found.size();
    }
    state.counters["found"] = double(total) / double(state.iterations());
    state.counters["allocs"] = double(gAllocations.load() - allocs0) / double(state.iterations());
}
BENCHMARK(BM_OverlapSphereRawBullet);

}  // namespace
}  // namespace wf
