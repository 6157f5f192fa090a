// Per-frame cost of the engine core: ticking objects, waiting routines, and
// a named message against a direct call.
//
//   wf_core_bench --benchmark_counters_tabular=true
//
// "per_item" is the frame time divided by the number of objects or routines;
// the Empty frame shows what the engine modules cost with nothing in the scene.

#include "engine/core/Core.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace wf {
namespace {

class Ticker : public Component {
public:
    float sum = 0;
    void update() override { sum += time().deltaTime; }
};

class Waiter : public Component {
public:
    int resumed = 0;
    Routine waitSeconds() {
        for (;;) {
            co_await WaitForSeconds{1000};
            ++resumed;
        }
    }
    Routine waitFrames() {
        for (;;) {
            co_await NextFrame{};
            ++resumed;
        }
    }
};

class Receiver : public Component {
public:
    float total = 0;
    [[gnu::noinline]] void Hit(float amount) { total += amount; }
};

class Bystander : public Component {
public:
    void Other() {}
};

const Registration<Receiver> kReceiver("BenchReceiver", [](auto& t) { t.op("Hit", &Receiver::Hit); });
const Registration<Bystander> kBystander("BenchBystander", [](auto& t) { t.op("Other", &Bystander::Other); });

std::unique_ptr<World> makeWorld() {
    WorldOptions o;
    o.headless = true;
    auto w = std::make_unique<World>(o);
    w->log().setEcho(false);
    return w;
}

void perItem(benchmark::State& state, double items) {
    state.counters["per_item"] =
        benchmark::Counter(items * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Empty(benchmark::State& state) {
    auto w = makeWorld();
    w->step(0.02f);
    for (auto _ : state) w->step(0.02f);
}
BENCHMARK(Empty);

void TickingObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto w = makeWorld();
    for (int i = 0; i < n; ++i) w->createObject("T").addComponent<Ticker>();
    w->step(0.02f);  // start hooks
    for (auto _ : state) w->step(0.02f);
    perItem(state, n);
}
BENCHMARK(TickingObjects)->Arg(10000);

// Objects without a frame tick cost nothing per frame.
void IdleObjects(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto w = makeWorld();
    for (int i = 0; i < n; ++i) w->createObject("I");
    w->step(0.02f);
    for (auto _ : state) w->step(0.02f);
    perItem(state, n);
}
BENCHMARK(IdleObjects)->Arg(10000);

template <bool Frames>
void WaitingRoutines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto w = makeWorld();
    // A hundred routines on each of n / 100 objects.
    for (int i = 0; i < n / 100; ++i) {
        Waiter& c = w->createObject("W").addComponent<Waiter>();
        for (int k = 0; k < 100; ++k) c.startRoutine(Frames ? c.waitFrames() : c.waitSeconds());
    }
    w->step(0.02f);
    for (auto _ : state) w->step(0.02f);
    perItem(state, n);
}
void RoutinesWaitingSeconds(benchmark::State& state) {
    WaitingRoutines<false>(state);
}
void RoutinesWaitingAFrame(benchmark::State& state) {
    WaitingRoutines<true>(state);
}
BENCHMARK(RoutinesWaitingSeconds)->Arg(10000);
BENCHMARK(RoutinesWaitingAFrame)->Arg(10000);

struct MessageTarget {
    std::unique_ptr<World> w = makeWorld();
    GameObject& o = w->createObject("Target");
    Receiver* r;
    MessageTarget() {
        o.addComponent<Bystander>();
        r = &o.addComponent<Receiver>();
        o.addComponent<Bystander>();
    }
};

void NamedMessage(benchmark::State& state) {
    MessageTarget t;
    for (auto _ : state) t.o.sendMessage("Hit", 1.0f);
    benchmark::DoNotOptimize(t.r->total);
}
BENCHMARK(NamedMessage);

void DirectCall(benchmark::State& state) {
    MessageTarget t;
    Receiver* r = t.r;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r);
        r->Hit(1.0f);
    }
    benchmark::DoNotOptimize(t.r->total);
}
BENCHMARK(DirectCall);

// Game code usually holds a reference and calls through it.
void CallThroughRef(benchmark::State& state) {
    MessageTarget t;
    const Ref<Receiver> r = t.o.getComponent<Receiver>();
    for (auto _ : state) r->Hit(1.0f);
    benchmark::DoNotOptimize(t.r->total);
}
BENCHMARK(CallThroughRef);

}  // namespace
}  // namespace wf
