#include "app/Program.h"

#include "app/Options.h"
#include "app/Trace.h"
#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "engine/store/StoreModule.h"

#include <filesystem>
#include <memory>

namespace wf {

namespace {

constexpr long kDefaultHeadlessFrames = 600;

WorldOptions worldOptions(const Options& o) {
    WorldOptions w;
    w.contentRoot = std::filesystem::path(o.game).parent_path().string();
    if (w.contentRoot.empty()) w.contentRoot = ".";
    w.seed = o.seed;
    w.headless = o.headless;
    w.screenWidth = o.width;
    w.screenHeight = o.height;
    w.dataDir = o.dataDir;
    return w;
}

int printComponents(std::ostream& out) {
    out << Registry::instance().describe().dump(2) << '\n';
    return 0;
}

int checkGame(const std::string& file, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> errors = LevelLoader::check(file);
    for (const auto& e : errors) err << e << '\n';
    if (!errors.empty()) {
        err << errors.size() << (errors.size() == 1 ? " error" : " errors") << " in " << file << '\n';
        return 1;
    }
    out << file << ": no errors\n";
    return 0;
}

/// Feeds a scripted timeline into the world's input at the start of each frame.
void useTimeline(World& world, std::shared_ptr<InputTimeline> timeline) {
    world.module<InputModule>().setFeeder([timeline](Input& input, const World& w) {
        const Time& t = w.time();
        timeline->feed(input, t.frameCount - 1, t.unscaledTime - t.unscaledDeltaTime);
    });
}

int runHeadless(const Options& o, World& world, TraceWriter* trace, std::ostream& err) {
    const long frames = o.frames.value_or(kDefaultHeadlessFrames);
    for (long i = 0; i < frames && !world.quitRequested(); ++i) {
        world.step(o.dt);
        if (trace) trace->sampleWatches(world);
    }
    (void)err;
    return 0;
}

}  // namespace

int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<Options> parsed = parseOptions(args, error);
    if (!parsed) {
        err << "wayfarer: " << error << "\n\n";
        printUsage(err);
        return 2;
    }
    const Options& o = *parsed;
    if (o.help) {
        printUsage(out);
        return 0;
    }
    if (o.components) return printComponents(out);
    if (!o.check.empty()) return checkGame(o.check, out, err);

    try {
        GameData game = LevelLoader::loadGame(o.game);
        World world(worldOptions(o));
        world.log().setEcho(false);
        world.log().addSink([&err](const LogLine& l) {
            if (l.level != LogLevel::Info) err << "[" << toString(l.level) << "] " << l.text << '\n';
        });
        world.setGame(game);

        std::unique_ptr<TraceWriter> trace;
        if (!o.trace.empty()) {
            trace = std::make_unique<TraceWriter>(o.trace, o.watches);
            trace->attach(world);
        }
        if (!o.input.empty()) useTimeline(world, std::make_shared<InputTimeline>(InputTimeline::load(o.input)));

        const int scene = o.scene.value_or(0);
        world.loadSceneNow(scene);
        if (trace) trace->sampleWatches(world);
        return runHeadless(o, world, trace.get(), err);
    } catch (const LevelDataError& e) {
        err << e.what() << '\n';
        return 1;
    } catch (const InputTimelineError& e) {
        err << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "wayfarer: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace wf
