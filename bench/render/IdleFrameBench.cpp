// Cost of one idle frame (nothing pressed, the level settled) of the main menu and the training
// ground, stepped headless at the program's frame time: with the UI's draw list made every
// frame, as a window draws, and without it, as a headless run that draws nothing.
//
//   wf_render_bench --benchmark_filter=IdleFrame
#include "engine/core/Core.h"
#include "engine/ui/UiModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wf {
namespace {

std::string contentRoot() {
    const char* source = std::getenv("WF_SOURCE_DIR");
    return (std::filesystem::path(source ? source : WF_SOURCE_DIR_DEFAULT) / "content").string();
}

void BM_IdleFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool drawn = state.range(1) != 0;
    WorldOptions options;
    options.contentRoot = contentRoot();
    options.headless = true;
    options.dataDir = (std::filesystem::temp_directory_path() / "wf-idle-frame-bench").string();
    World world(options);
    world.log().setEcho(false);
    world.setGame(LevelLoader::loadGame(options.contentRoot + "/game.json"));
    if (!drawn) uiOf(world).setDrawListConsumer([] { return false; });
    world.loadSceneNow(level);
    constexpr float kFrameTime = 1.0f / 60;
    for (int i = 0; i < 120; ++i) world.step(kFrameTime);
    const long before = static_cast<long>(world.time().frameCount);
    for (auto _ : state) world.step(kFrameTime);
    // The frames did run in the level they were meant for, and drew what they were meant to.
    if (world.sceneIndex() != level) state.SkipWithError("the level ended during the run");
    state.counters["frames"] = static_cast<double>(static_cast<long>(world.time().frameCount) - before);
    state.counters["draw_commands"] = static_cast<double>(uiOf(world).drawList().commands.size());
}
BENCHMARK(BM_IdleFrame)
    ->ArgNames({"level", "drawn"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wf
