// Cost of drawing each level of the game offscreen (Mesa llvmpipe on the build machine stands in
// for a phone-class GPU): the level is loaded and played for a second, then one frame is built
// from the scene, drawn at 960 × 540 and read back, as a screenshot would be.
#include "bench/render/ContentRoot.h"
#include "engine/core/Core.h"
#include "engine/render/RenderModule.h"

#include <benchmark/benchmark.h>

#include <string>

namespace wf {
namespace {

void BM_LevelFrame(benchmark::State& state) {
    WorldOptions options;
    options.contentRoot = benchContentRoot();
    options.headless = true;
    options.screenWidth = 960;
    options.screenHeight = 540;
    World world(options);
    world.log().setEcho(false);
    world.setGame(LevelLoader::loadGame(options.contentRoot + "/game.json"));
    RenderModule& render = world.module<RenderModule>();
    render.useOffscreen(options.screenWidth, options.screenHeight);
    world.loadSceneNow(static_cast<int>(state.range(0)));
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    const FrameDesc frame = render.buildFrame();
    for (auto _ : state) benchmark::DoNotOptimize(render.capture());
    state.counters["items"] = static_cast<double>(frame.items.size());
}
BENCHMARK(BM_LevelFrame)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace wf
