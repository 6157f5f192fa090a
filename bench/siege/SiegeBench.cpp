// A siege field in flight: 200 projectiles as rigid bodies falling onto 50 targets that walk in
// circles, one frame per iteration. The game's side runs a World — colliders, Rigidbodies, the
// Bullet component counting hits on "Human" targets, the movers — while the baseline steps the
// same bodies with raw Bullet calls and finds trigger entries from its contact manifolds. Both
// relaunch a projectile that reaches the ground the same way, and both count on the timed frames
// what they did: hits on targets and relaunched (landed) projectiles, per frame.

#include "bench/Lcg.h"
#include "engine/core/Core.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "siege/Bullet.h"
#include "siege/GameSettings.h"
#include "siege/move.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <unistd.h>

namespace wf {
namespace {

constexpr int kProjectiles = 200;
constexpr int kTargets = 50;
constexpr float kDt = 0.02f;
constexpr int kTimedFrames = 3000;    // a minute of play, so every side lands and hits plenty
constexpr float kField = 25;          // targets and launches within ±25 m
constexpr float kTargetSpeed = 1.5f;  // m/s
constexpr float kTargetTurn = 20;     // degrees a second: circles of about 4 m
constexpr float kRadius = 0.3f;
const Vec3 kTargetSize{3, 2, 3};

/// Where and how fast a projectile (re)starts its flight.
void launch(Lcg& rng, Vec3& at, Vec3& velocity) {
    at = {rng.range(-kField, kField), rng.range(15, 30), rng.range(-kField, kField)};
    velocity = {rng.range(-4, 4), rng.range(0, 6), rng.range(-4, 4)};
}

Vec3 targetStart(int i) {
    const int side = 8;
    return {-kField + 6.5f * float(i % side) + 2, 1, -kField + 6.5f * float(i / side) + 2};
}

/// One frame of a target's walk: turn, then step forward (as `move` does after a turn).
void walk(Vec3& at, float& yawDegrees) {
    yawDegrees += kTargetTurn * kDt;
    const float r = glm::radians(yawDegrees);
    at += Vec3(std::sin(r), 0, std::cos(r)) * (kTargetSpeed * kDt);
}

struct Tally {
    std::int64_t hits = 0;
    std::int64_t relaunches = 0;
};

void report(benchmark::State& state, const Tally& timed) {
    const double frames = double(state.iterations());
    state.counters["hits_per_frame"] = double(timed.hits) / frames;
    state.counters["landings_per_frame"] = double(timed.relaunches) / frames;
    if (timed.hits == 0 || timed.relaunches == 0)
        state.SkipWithError("the timed frames hit or landed nothing");
}

// --- the game's side -----------------------------------------------------------------------

/// Turns its target as the walk does; `move` carries it forward.
class Turner final : public Component {
public:
    void update() override { transform().rotate(Vec3{0, kTargetTurn * time().deltaTime, 0}, Space::World); }
};

/// Relaunches its projectile when it reaches the ground; counts into `relaunches`.
class Relauncher final : public Component {
public:
    Lcg* rng = nullptr;
    std::int64_t* relaunches = nullptr;
    void fixedUpdate() override {
        if (transform().position().y >= kRadius + 0.2f) return;
        Vec3 at, v;
        launch(*rng, at, v);
        transform().setPosition(at);
        getComponent<Rigidbody>()->setVelocity(v);
        ++*relaunches;
    }
};

/// A content folder holding the hit-sound template the projectiles spawn (an empty object that
/// removes itself), removed afterwards.
struct BenchContent {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("wayfarer-siege-bench-" + std::to_string(::getpid()));
    BenchContent() {
        std::filesystem::create_directories(dir / "templates");
        std::ofstream(dir / "templates/hit.json")
            << R"({"name": "Hit", "components": [{"type": "DestroyThis"}]})";
        std::ofstream(dir / "templates/shot.json") << R"({"name": "Shot", "tag": "cub", "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.3}}, {"type": "Rigidbody"},
            {"type": "Bullet", "fields": {"humanAudioHit1": "templates/hit.json", "humanAudioHit2": "templates/hit.json",
              "stoneAudioHit1": "templates/hit.json", "stoneAudioHit2": "templates/hit.json"}}]})";
    }
    ~BenchContent() { std::filesystem::remove_all(dir); }
};

void BM_SiegeFrame_Game(benchmark::State& state) {
    BenchContent content;
    WorldOptions options;
    options.headless = true;
    options.contentRoot = content.dir.string();
    World world(options);
    world.log().setEcho(false);

    GameObject& ground = world.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {200, 1, 200};
    for (int i = 0; i < kTargets; ++i) {
        GameObject& t = world.createObject("Target");
        t.setTag("Human");
        t.transform().setPosition(targetStart(i));
        auto& box = t.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = kTargetSize;
        t.addComponent<Turner>();
        t.addComponent<move>().MoveSpeed = kTargetSpeed;
    }
    Lcg rng;
    Tally tally;
    auto shot = world.assets().load<Template>("templates/shot.json");
    for (int i = 0; i < kProjectiles; ++i) {
        Vec3 at, v;
        launch(rng, at, v);
        GameObject& p = world.instantiate(*shot, at, kIdentity);
        p.getComponent<Rigidbody>()->setVelocity(v);
        auto& r = p.addComponent<Relauncher>();
        r.rng = &rng;
        r.relaunches = &tally.relaunches;
    }
    for (int i = 0; i < 100; ++i) world.step(kDt);  // past the first landings

    const Tally before{GameSettings::unitDie(world), tally.relaunches};
    for (auto _ : state) world.step(kDt);
    report(state, {GameSettings::unitDie(world) - before.hits, tally.relaunches - before.relaunches});
    if (world.log().count("error") > 0) state.SkipWithError("the game logged errors");
}
BENCHMARK(BM_SiegeFrame_Game)->Unit(benchmark::kMicrosecond)->Iterations(kTimedFrames)->Repetitions(3);

// --- raw Bullet ----------------------------------------------------------------------------

void BM_SiegeFrame_RawBullet(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));

    btBoxShape groundShape(btVector3(100, 0.5f, 100));
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.getWorldTransform().setOrigin(btVector3(0, -0.5f, 0));
    world.addCollisionObject(&ground);

    // Targets: trigger boxes that report contacts but never push, moved by hand each frame.
    btBoxShape targetShape(btVector3(kTargetSize.x / 2, kTargetSize.y / 2, kTargetSize.z / 2));
    std::vector<std::unique_ptr<btCollisionObject>> targets;
    std::vector<Vec3> targetAt;
    std::vector<float> targetYaw(kTargets, 0);
    for (int i = 0; i < kTargets; ++i) {
        auto t = std::make_unique<btCollisionObject>();
        t->setCollisionShape(&targetShape);
        t->setCollisionFlags(t->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        targetAt.push_back(targetStart(i));
        t->getWorldTransform().setOrigin(btVector3(targetAt.back().x, targetAt.back().y, targetAt.back().z));
        world.addCollisionObject(t.get());
        targets.push_back(std::move(t));
    }

    btSphereShape sphere(kRadius);
    btVector3 inertia;
    sphere.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    Lcg rng;
    for (int i = 0; i < kProjectiles; ++i) {
        Vec3 at, v;
        launch(rng, at, v);
        motions.push_back(std::make_unique<btDefaultMotionState>(
            btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z))));
        auto b = std::make_unique<btRigidBody>(1, motions.back().get(), &sphere, inertia);
        b->setLinearVelocity(btVector3(v.x, v.y, v.z));
        b->setDamping(0, 0.05f);
        // Fast shots must not pass through a target between two steps: the same continuous
        // collision the game's bodies get (a sweep once a step moves more than a fifth of the
        // sphere's diameter).
        b->setCcdMotionThreshold(0.2f * 2 * kRadius);
        b->setCcdSweptSphereRadius(0.45f * 2 * kRadius);
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
    }

    Tally tally;
    std::set<std::pair<const void*, const void*>> touching, now;
    auto frame = [&] {
        for (auto& b : bodies) {
            if (b->getWorldTransform().getOrigin().y() >= kRadius + 0.2f) continue;
            Vec3 at, v;
            launch(rng, at, v);
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            b->setLinearVelocity(btVector3(v.x, v.y, v.z));
            b->activate(true);
            ++tally.relaunches;
        }
        world.stepSimulation(kDt, 0, kDt);
        for (int i = 0; i < kTargets; ++i) {
            walk(targetAt[std::size_t(i)], targetYaw[std::size_t(i)]);
            const Vec3& p = targetAt[std::size_t(i)];
            targets[std::size_t(i)]->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
            world.updateSingleAabb(targets[std::size_t(i)].get());
        }
        // Trigger entries: target–projectile pairs touching now that did not touch last frame.
        now.clear();
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
            if (pm->getNumContacts() == 0) continue;
            const btCollisionObject* a = pm->getBody0();
            const btCollisionObject* b = pm->getBody1();
            const bool aTarget = a->getCollisionShape() == &targetShape,
                       bTarget = b->getCollisionShape() == &targetShape;
            if (aTarget == bTarget || a == &ground || b == &ground) continue;
            now.insert(aTarget ? std::make_pair<const void*, const void*>(a, b)
                               : std::make_pair<const void*, const void*>(b, a));
        }
        for (const auto& pair : now)
            if (!touching.count(pair)) ++tally.hits;
        std::swap(touching, now);
    };
    for (int i = 0; i < 100; ++i) frame();

    const Tally before = tally;
    for (auto _ : state) frame();
    report(state, {tally.hits - before.hits, tally.relaunches - before.relaunches});

    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& t : targets) world.removeCollisionObject(t.get());
    world.removeCollisionObject(&ground);
}
BENCHMARK(BM_SiegeFrame_RawBullet)->Unit(benchmark::kMicrosecond)->Iterations(kTimedFrames)->Repetitions(3);

}  // namespace
}  // namespace wf
