/*
 * Times one world step of 0.02 s while many characters play procedurally built clips, first
 * through cross-fades on the Animation component, then through a parameter-driven Animator state
 * machine. Both benchmarks build clips and flat rigs whose bone names must agree, create the
 * characters before timing starts, and trigger blends inside the timed loop so that the cost of
 * switching is measured too.
 */
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

using namespace wf;

namespace {

// The phase shifts every key so two clips never hold the same pose: at k = 3, phase 0 gives x = 3
// and yaw 27, while phase 5 gives 8 and 32.
std::shared_ptr<AnimationClip> makeClip(const std::string& name, int bones, float phase) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1;
    c->wrapMode = WrapMode::Loop;
    for (int b = 0; b < bones; ++b) {
        AnimationClip::Track t;
        // The empty path stands for the root itself; the other paths must match the child names
        // buildRig creates.
        t.path = b == 0 ? "" : "B" + std::to_string(b);
        // Eleven keys, so the last one falls at 1.0, the clip's length.
        for (int k = 0; k <= 10; ++k) {
            const float time = k * 0.1f;
            t.position.push_back({time, Vec3{phase + k, 0, 0}});
            t.rotation.push_back({time, fromEuler(0, k * 9.0f + phase, 0)});
        }
        c->tracks.push_back(std::move(t));
    }
    return c;
}

// Starts at 1 because the root serves as bone 0: 20 bones means children B1 to B19, all directly
// under the root.
void buildRig(World& w, GameObject& root, int bones) {
    for (int b = 1; b < bones; ++b) w.createObject("B" + std::to_string(b), &root.transform());
}

void BM_AnimationCrossFade(benchmark::State& st) {
    const int characters = static_cast<int>(st.range(0)), bones = static_cast<int>(st.range(1));
    TestWorld tw;
    World& w = tw.world();
    auto a = w.assets().put<AnimationClip>("a", makeClip("A", bones, 0));
    auto b = w.assets().put<AnimationClip>("b", makeClip("B", bones, 5));
    std::vector<Animation*> anims;
    for (int i = 0; i < characters; ++i) {
        GameObject& o = w.createObject("C" + std::to_string(i));
        buildRig(w, o, bones);
        auto& anim = o.addComponent<Animation>();
        anim.playAutomatically = false;
        anim.clips = {a, b};
        // Clips are played by the name given in makeClip, not by the asset key "a".
        anim.play("A");
        anims.push_back(&anim);
    }
    // A new fade starts every 10 steps (0.2 s), before the 0.5 s fade can finish. The increment
    // comes before the choice, so frame 0 picks "B" and frame 10 picks "A".
    int frame = 0;
    for (auto _ : st) {
        // Always mid-fade: two clips blended on every bone.
        if (frame++ % 10 == 0)
            for (Animation* an : anims) an->crossFade(frame % 20 < 10 ? "B" : "A", 0.5f);
        w.step(0.02f);
    }
    st.counters["bones/s"] =
        benchmark::Counter(double(characters) * bones * st.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationCrossFade)
    ->Args({1, 20})
    ->Args({50, 20})
    ->Args({200, 20})
    ->Unit(benchmark::kMicrosecond);

void BM_AnimatorTransitions(benchmark::State& st) {
    const int characters = static_cast<int>(st.range(0)), bones = 20;
    TestWorld tw;
    World& w = tw.world();
    // These keys must equal the clip strings in the controller's JSON.
    w.assets().put<AnimationClip>("clips/a.json", makeClip("A", bones, 0));
    w.assets().put<AnimationClip>("clips/b.json", makeClip("B", bones, 5));
    auto ctrl = w.assets().put<AnimatorController>("c", AnimatorController::parse(R"({
        "parameters": [{"name": "Speed", "type": "float"}],
        "states": [{"name": "Idle", "clip": "clips/a.json"}, {"name": "Run", "clip": "clips/b.json"}],
        "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}], "duration": 0.3},
                        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.5}], "duration": 0.3}]})",
                                                                                  "c", w.assets()));
    std::vector<Animator*> list;
    for (int i = 0; i < characters; ++i) {
        GameObject& o = w.createObject("C" + std::to_string(i));
        buildRig(w, o, bones);
        auto& an = o.addComponent<Animator>();
        an.controller = ctrl;
        list.push_back(&an);
    }
    int frame = 0;
    for (auto _ : st) {
        ++frame;
        // Speed flips across the 0.5 threshold every 20 steps, 0.4 s against a transition duration
        // of 0.3.
        for (Animator* an : list) an->setFloat("Speed", frame % 40 < 20 ? 1.0f : 0.0f);
        w.step(0.02f);
    }
}
BENCHMARK(BM_AnimatorTransitions)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
