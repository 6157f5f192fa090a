// Start-up and loading: the program from its start to the first frame of the main menu, each
// level's load on its own, and the headless tour (content/tour) as a multiple of real time.
// The aim is 200 ms or less for the start-up and for every level's load.
//
//   build/release/bench/startup/wf_startup_bench

#include "app/Program.h"
#include "engine/core/Core.h"
#include "engine/core/LevelLoader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wf {
namespace {

const std::string kContent = std::string(WF_SOURCE_DIR) + "/content";

std::string scratch(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("wf-startup-bench-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

int run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runProgram(args, out, err);
    if (code != 0) throw std::runtime_error("the program failed: " + err.str());
    return code;
}

// The whole program in-process: options, the game file, the menu scene and its first frame. With
// `rendered`, that frame is also drawn offscreen (the renderer's set-up included).
void startupToFirstMenuFrame(benchmark::State& state) {
    const bool rendered = state.range(0) != 0;
    const std::string dir = scratch("startup");
    for (auto _ : state) {
        std::vector<std::string> args = {
            "--game",     kContent + "/game.json", "--headless", "--frames",          "1",
            "--data-dir", dir + "/data",           "--trace",    dir + "/trace.jsonl"};
        if (rendered) args.insert(args.end(), {"--screenshot", "0", "--out", dir + "/shots"});
        run(args);
    }
    // Check on the timed work that the menu did load and run its frame.
    std::ifstream trace(dir + "/trace.jsonl");
    std::string text((std::istreambuf_iterator<char>(trace)), {});
    if (text.find("\"scene\",\"index\":0") == std::string::npos ||
        text.find("\"reason\":\"frames\",\"frames\":1") == std::string::npos)
        state.SkipWithError("the menu's first frame is not in the trace");
    if (rendered && !std::filesystem::exists(dir + "/shots/shot-0000.00.png"))
        state.SkipWithError("no picture of the first frame");
}
BENCHMARK(startupToFirstMenuFrame)->Arg(0)->Arg(1)->ArgNames({"rendered"})->Unit(benchmark::kMillisecond);

// One level's load, from its file to a live scene, in a fresh world (no assets cached yet).
void levelLoad(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    const GameData game = LevelLoader::loadGame(kContent + "/game.json");
    const std::string dir = scratch("load");
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            WorldOptions options;
            options.contentRoot = kContent;
            options.dataDir = dir;
            auto world = std::make_unique<World>(options);
            world->log().setEcho(false);
            world->setGame(game);
            state.ResumeTiming();
            world->loadSceneNow(index);
            state.PauseTiming();
            objects = world->objects().size();
            if (world->sceneIndex() != index) state.SkipWithError("the level did not load");
        }
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.SetLabel(game.scenes.at(static_cast<size_t>(index)));
}
BENCHMARK(levelLoad)->DenseRange(0, 9)->ArgNames({"scene"})->Unit(benchmark::kMillisecond);

// The tour's game time over the wall-clock time it takes headless, without and with its screenshots.
void tour(benchmark::State& state) {
    const bool shots = state.range(0) != 0;
    std::ifstream list(kContent + "/tour/shots.txt");
    std::string line, times;
    double last = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        times += (times.empty() ? "" : ",") + line;
        last = std::max(last, std::stod(line));
    }
    const double seconds = last + 0.5;
    const int frames = static_cast<int>(seconds * 60) + 1;
    const std::string dir = scratch("tour");
    double wall = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"--game",
                                         kContent + "/game.json",
                                         "--headless",
                                         "--input",
                                         kContent + "/tour/input.json",
                                         "--frames",
                                         std::to_string(frames),
                                         "--data-dir",
                                         dir + "/data",
                                         "--trace",
                                         dir + "/trace.jsonl"};
        if (shots) args.insert(args.end(), {"--screenshot", times, "--out", dir + "/shots"});
        const auto from = std::chrono::steady_clock::now();
        run(args);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
    // Check that the run went the whole way round: the end scene and the menu again.
    std::ifstream trace(dir + "/trace.jsonl");
    std::string text((std::istreambuf_iterator<char>(trace)), {});
    if (text.find("\"scene\",\"index\":9") == std::string::npos)
        state.SkipWithError("the tour did not reach the end scene");
    state.counters["game_s"] = seconds;
    state.counters["x_real_time"] = seconds * static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(tour)->Arg(0)->Arg(1)->ArgNames({"screenshots"})->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace wf
