// A long soak: a million headless frames of the training ground with scripted play (running,
// turning, jumping into the walls). Reports the resident memory at the start and the end and
// whether the player is still inside the level; memory should stay flat within about 1 %.
// Measured after a warm-up (see below); the heap in use is reported beside the resident size.
//
//   build/release/bench/soak/wf_soak_bench                         (a million frames)
//   build/release/bench/soak/wf_soak_bench --benchmark_filter=Short   (100,000 frames)
//
// Where the player leaves the level, the frame and position go to stderr.

#include "engine/core/Core.h"
#include "engine/core/LevelLoader.h"
#include "player/Buttons.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace wf {
namespace {

// Resident set size of this process, in kilobytes (Linux).
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Bytes the program holds on the heap now, in kilobytes (glibc): unlike the resident size, not
// raised by free pages the allocator keeps, so a real leak shows here first.
long heapInUseKb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
}

// Inside the walls' inner faces, above the pool floor and below the top of the invisible barriers.
bool insideTrainingGround(const Vec3& p) {
    return std::abs(p.x) < 20 && p.z > -12 && p.z < 32 && p.y > -1 && p.y < 21.5f;
}

void soak(benchmark::State& state) {
    const long frames = state.range(0);
    for (auto _ : state) {
        WorldOptions options;
        options.contentRoot = std::string(WF_SOURCE_DIR) + "/content";
        options.dataDir = (std::filesystem::temp_directory_path() / "wf-soak-store").string();
        World world(options);
        world.log().setEcho(false);
        world.setGame(LevelLoader::loadGame(options.contentRoot + "/game.json"));
        world.loadSceneNow(1);
        GameObject* player = nullptr;
        Buttons* buttons = nullptr;
        long exits = 0;
        auto enter = [&] {
            player = world.find("Player").get();
            buttons = world.find("Controls")->getComponent<Buttons>().get();
        };
        enter();
        // The run walks through the exit gate now and then, and is sent back (below). Two such
        // trips before measuring: a scene change is the allocator's high-water mark (the two
        // scenes' objects live side by side while the next is staged, and the exit writes the
        // stored progress), and the pages it leaves free stay with the process.
        for (int trip = 0; trip < 2; ++trip) {
            world.step(1.0f / 60);
            player->transform().setPosition(world.find("Exit to Ferry Village")->transform().position());
            for (int f = 0; f < 600 && world.sceneIndex() == 1; ++f) world.step(1.0f / 60);
            if (world.sceneIndex() == 1)
                state.SkipWithError("the warm-up did not leave through the exit gate");
            world.loadSceneNow(1);
            enter();
        }
        std::mt19937 random(11);
        std::uniform_int_distribution<int> turn(-100, 100);
        float x = 0;
        long outside = 0;
        bool wasOutside = false;
        float highest = player->transform().position().y;
        long startKb = 0, heapStartKb = 0;
        for (long f = 0; f < frames; ++f) {
            // Warm-up: the first frames grow the pools; measure from here.
            if (f == 1000) {
                startKb = residentKb();
                heapStartKb = heapInUseKb();
            }
            if (f % 150 == 0) x = static_cast<float>(turn(random));
            player->sendMessage("SetYJoystickVale", Value(100.0f));
            player->sendMessage("SetXJoystickVale", Value(f % 240 < 60 ? x : 0.0f));
            if (f % 40 == 0) buttons->JumpButton();
            world.step(1.0f / 60);
            // A run into the gate to the next level is play too: back to the training ground.
            if (world.sceneIndex() != 1) {
                ++exits;
                world.loadSceneNow(1);
                enter();
            }
            const Vec3 p = player->transform().position();
            highest = std::max(highest, p.y);
            const bool out = !insideTrainingGround(p);
            if (out && !wasOutside)
                std::fprintf(stderr, "left the level at frame %ld: (%.2f, %.2f, %.2f)\n", f, p.x, p.y, p.z);
            wasOutside = out;
            if (out) ++outside;
        }
        const long endKb = residentKb(), heapEndKb = heapInUseKb();
        state.counters["rss_start_kb"] = static_cast<double>(startKb);
        state.counters["rss_end_kb"] = static_cast<double>(endKb);
        state.counters["rss_growth_pct"] =
            100.0 * static_cast<double>(endKb - startKb) / static_cast<double>(startKb);
        state.counters["heap_start_kb"] = static_cast<double>(heapStartKb);
        state.counters["heap_end_kb"] = static_cast<double>(heapEndKb);
        state.counters["frames_outside"] = static_cast<double>(outside);
        state.counters["highest_y_m"] = static_cast<double>(highest);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["exits_taken"] = static_cast<double>(exits);
    }
}
BENCHMARK(soak)->Name("Soak/Million")->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(soak)->Name("Soak/Short")->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace wf
