#include "app/Program.h"

#include "app/Options.h"
#include "app/Trace.h"
#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Window.h"
#include "engine/store/StoreModule.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

namespace wf {

namespace {

constexpr long kDefaultHeadlessFrames = 600;
// A long stall (a breakpoint, a dragged window) must not turn into one giant step.
constexpr float kMaxFrameTime = 0.1f;
// Without vsync the loop would spin; this keeps it near 240 frames a second at most.
constexpr auto kMinFrameTime = std::chrono::microseconds(4167);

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
    std::vector<std::string> warnings;
    const std::vector<std::string> errors = LevelLoader::check(file, &warnings);
    for (const auto& w : warnings) err << "warning: " << w << '\n';
    for (const auto& e : errors) err << e << '\n';
    if (!errors.empty()) {
        err << errors.size() << (errors.size() == 1 ? " error" : " errors") << " in " << file << '\n';
        return 1;
    }
    out << file << ": no errors\n";
    return 0;
}

/// Reports what happened since the previous frame: the window's events first, then the script.
void useFeeders(World& world, SdlInputBackend* backend, std::shared_ptr<InputTimeline> timeline) {
    if (!backend && !timeline) return;
    world.module<InputModule>().setFeeder([backend, timeline](Input& input, const World& w) {
        if (backend) backend->pump();
        if (timeline) {
            const Time& t = w.time();
            timeline->feed(input, t.frameCount - 1, t.unscaledTime - t.unscaledDeltaTime);
        }
    });
}

/// True when nothing says where a window could go. SDL would then probe the console's
/// framebuffer or fail with a vaguer reason; SDL_VIDEODRIVER still picks a driver explicitly.
bool noDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
#else
    return false;
#endif
}

int runHeadless(const Options& o, World& world, TraceWriter* trace) {
    const long frames = o.frames.value_or(kDefaultHeadlessFrames);
    for (long i = 0; i < frames && !world.quitRequested(); ++i) {
        world.step(o.dt);
        if (trace) trace->sampleWatches(world);
    }
    return 0;
}

/// Real-time frames until the window closes, the game quits or the frame count is reached.
int runWindowed(const Options& o, World& world, Window& window, const SdlInputBackend& backend,
                TraceWriter* trace) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now() - std::chrono::microseconds(16667);  // the first frame counts as 1/60 s
    for (long i = 0; !o.frames || i < *o.frames; ++i) {
        const auto now = Clock::now();
        const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, kMaxFrameTime);
        last = now;
        world.step(dt);
        if (trace) trace->sampleWatches(world);
        if (backend.quitRequested() || world.quitRequested()) break;
        // A minimised window draws nothing and may not wait for the display.
        const bool hidden = (SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_MINIMIZED) != 0;
        const auto spent = Clock::now() - now;
        if (hidden)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        else if (spent < kMinFrameTime)
            std::this_thread::sleep_for(kMinFrameTime - spent);
    }
    return 0;
}

/// Screenshots asked for but never reached make the run fail, so a script notices.
int reportScreenshots(const Options& o, const RenderModule& render, std::ostream& out, std::ostream& err,
                      int code) {
    if (o.screenshots.empty()) return code;
    const auto& written = render.screenshotsWritten();
    if (!written.empty())
        out << "wrote " << written.size() << (written.size() == 1 ? " screenshot" : " screenshots") << " to "
            << o.out << '\n';
    const auto& pending = render.screenshotsPending();
    if (pending.empty()) return code;
    std::ostringstream times;
    for (size_t i = 0; i < pending.size(); ++i) times << (i ? ", " : "") << pending[i];
    err << "wayfarer: " << pending.size() << (pending.size() == 1 ? " screenshot was" : " screenshots were")
        << " not taken, at " << times.str() << " s: the run ended first (add frames with --frames)\n";
    return code == 0 ? 1 : code;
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

        // The window comes first and goes last: the world's renderer draws with its context.
        std::unique_ptr<Window> window;
        if (!o.headless) {
            if (noDisplay()) {
                err << "wayfarer: no display to open the game window on (DISPLAY and WAYLAND_DISPLAY are not "
                       "set); "
                       "run with --headless, or use scripts/run-game, which plays a headless tour without "
                       "one\n";
                return 1;
            }
            WindowSettings ws;
            ws.title = game.title.empty() ? "Wayfarer" : game.title;
            ws.width = o.width;
            ws.height = o.height;
            window = std::make_unique<Window>(ws);
        }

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

        // Fails here, before the first frame, when the font or the GL context is missing.
        RenderModule& render = world.module<RenderModule>();
        RendererSettings rs;
        rs.fontFile = o.font;
        if (window)
            render.drawToWindow(*window, rs);
        else if (!o.screenshots.empty())
            render.useOffscreen(o.width, o.height, rs);
        if (!o.screenshots.empty()) render.setScreenshots(o.screenshots, o.out);

        // Made after the world and so gone before it: it reports into the world's input.
        std::unique_ptr<SdlInputBackend> backend;
        if (window)
            backend = std::make_unique<SdlInputBackend>(inputOf(world), window->sdlWindow(),
                                                        SdlInputBackend::Options{o.mouseAsTouch});
        std::shared_ptr<InputTimeline> timeline;
        if (!o.input.empty()) timeline = std::make_shared<InputTimeline>(InputTimeline::load(o.input));
        useFeeders(world, backend.get(), timeline);

        const int scene = o.scene.value_or(0);
        world.loadSceneNow(scene);
        if (trace) trace->sampleWatches(world);
        const int code = window ? runWindowed(o, world, *window, *backend, trace.get())
                                : runHeadless(o, world, trace.get());
        return reportScreenshots(o, render, out, err, code);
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
