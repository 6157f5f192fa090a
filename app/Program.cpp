#include "app/Program.h"

#include "app/Options.h"
#include "app/SceneLint.h"
#include "app/TimelineActions.h"
#include "app/Trace.h"
#if WF_HAVE_INSPECTOR
#include "app/inspector/Inspector.h"
#endif
#include "engine/adsdk/AdsModule.h"
#include "engine/controls/DragJoystick.h"
#include "engine/controls/Joystick.h"
#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Window.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/StoreModule.h"
#include "engine/ui/UiModule.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

namespace wf {

namespace {

constexpr long kDefaultHeadlessFrames = 600;
// A long stall (a breakpoint, a dragged window) must not turn into one giant step.
constexpr float kMaxFrameTime = 0.1f;
// Without vsync the loop would spin; this keeps it near 240 frames a second at most.
constexpr auto kMinFramePeriod = std::chrono::microseconds(4167);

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
    const std::vector<std::string> errors = LevelLoader::check(
        file, &warnings, [&warnings](const std::string& scene, const std::vector<GameObject*>& roots) {
            for (const std::string& w : lintScene(scene, roots)) warnings.push_back(w);
        });
    for (const auto& w : warnings) err << "warning: " << w << '\n';
    for (const auto& e : errors) err << e << '\n';
    const std::string warned = warnings.empty() ? ""
                                                : " (" + std::to_string(warnings.size()) +
                                                      (warnings.size() == 1 ? " warning)" : " warnings)");
    if (!errors.empty()) {
        err << errors.size() << (errors.size() == 1 ? " error" : " errors") << " in " << file << warned
            << '\n';
        return 1;
    }
    out << file << ": no errors" << warned << '\n';
    return 0;
}

/// Reports what happened since the previous frame: the window's events first, then the script.
/// The timeline counts frames and time as the trace does: frame N, clock N frame times.
void useFeeders(World& world, std::function<void()> pump, std::shared_ptr<InputTimeline> timeline) {
    if (!pump && !timeline) return;
    if (timeline)
        timeline->setActionHandler([&world](const TimelineAction& a) { runTimelineAction(world, a); });
    world.module<InputModule>().setFeeder([pump, timeline](Input& input, const World& w) {
        if (pump) pump();
        if (timeline) timeline->feed(input, w.time().frameCount, w.time().unscaledTime);
    });
}

/// Writes the stored settings given with --store, before the game reads any.
void seedStore(World& world, const std::vector<StoreSeed>& seeds) {
    if (seeds.empty()) return;
    StoredSettings& store = settingsOf(world);
    for (const StoreSeed& s : seeds) {
        if (auto i = std::get_if<int>(&s.value))
            store.setInt(s.key, *i);
        else if (auto f = std::get_if<float>(&s.value))
            store.setFloat(s.key, *f);
        else
            store.setString(s.key, std::get<std::string>(s.value));
    }
}

/// The first watch that names nothing, as an error line; "" when all name something.
std::string checkWatches(World& world, const std::vector<Watch>& watches) {
    if (watches.empty()) return "";
    const KnownObjects known = KnownObjects::collect(world);
    for (const Watch& w : watches)
        if (std::string why = checkWatch(w, known); !why.empty())
            return "wayfarer: option --watch '" + w.text + "': " + why;
    return "";
}

/// A scene played with touch controls (the drag joystick or the touch joystick, switched on or
/// not) wants the left mouse button as a finger on them; elsewhere the button is the mouse's own,
/// so "Fire1" and mouse clicks work in keyboard-and-mouse levels.
bool sceneHasTouchControls(const World& world) {
    for (const GameObject* o : world.objects())
        if (o->getComponent<DragJoystick>() || o->getComponent<Joystick>()) return true;
    return false;
}

/// The mouse-as-finger choice: --no-mouse-touch forces it off, a timeline's own choice holds for
/// the whole run, and otherwise each scene decides as it loads.
void useMouseTouchRule(World& world, const Options& o, const InputTimeline* timeline) {
    InputModule& input = world.module<InputModule>();
    if (!o.mouseAsTouch)
        input.setMouseTouchRule([](const World&) { return false; }, world);
    else if (!timeline || !timeline->mouseAsTouch())
        input.setMouseTouchRule(sceneHasTouchControls, world);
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

/// Runs the frames; returns why the run ended, as the trace's end line says it.
std::string runHeadless(const Options& o, World& world, TraceWriter* trace) {
    const long frames = o.frames.value_or(kDefaultHeadlessFrames);
    for (long i = 0; i < frames; ++i) {
        if (world.quitRequested()) return "quit";
        world.step(o.dt);
        if (trace) trace->sampleWatches(world);
    }
    return world.quitRequested() ? "quit" : "frames";
}

/// Real-time frames until the window closes, the game quits or the frame count is reached.
std::string runWindowed(const Options& o, World& world, Window& window, const SdlInputBackend& backend,
                        TraceWriter* trace) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now() - std::chrono::microseconds(16667);  // the first frame counts as 1/60 s
    for (long i = 0; !o.frames || i < *o.frames; ++i) {
        const auto now = Clock::now();
        const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, kMaxFrameTime);
        last = now;
        world.step(dt);
        if (trace) trace->sampleWatches(world);
        if (backend.quitRequested()) return "window closed";
        if (world.quitRequested()) return "quit";
        // A minimised window draws nothing and may not wait for the display.
        const bool hidden = (SDL_GetWindowFlags(window.sdlWindow()) & SDL_WINDOW_MINIMIZED) != 0;
        const auto spent = Clock::now() - now;
        if (hidden)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        else if (spent < kMinFramePeriod)
            std::this_thread::sleep_for(kMinFramePeriod - spent);
    }
    return "frames";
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
        const int scene = o.scene.value_or(0);
        if (scene >= static_cast<int>(game.scenes.size())) {
            err << "wayfarer: option --scene " << scene << ": " << o.game << " has " << game.scenes.size()
                << (game.scenes.size() == 1 ? " scene (build index 0)" : " scenes (build index 0 to ")
                << (game.scenes.size() == 1 ? "" : std::to_string(game.scenes.size() - 1) + ")") << '\n';
            return 2;
        }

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
        seedStore(world, o.store);
        adsOf(world).setCommandLineSettings(o.adNetwork);  // checked when parsed

        std::unique_ptr<TraceWriter> trace;
        if (!o.trace.empty()) {
            trace = std::make_unique<TraceWriter>(o.trace, o.watches, o.watchTicks);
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
        // Nothing reads the UI's draw list but the renderer: frames it does not draw make none.
        uiOf(world).setDrawListConsumer([&render] { return render.drawsThisFrame(); });

        // Made after the world and so gone before it: it reports into the world's input.
        std::unique_ptr<SdlInputBackend> backend;
        if (window)
            backend = std::make_unique<SdlInputBackend>(inputOf(world), window->sdlWindow(),
                                                        SdlInputBackend::Options{o.mouseAsTouch});
        std::shared_ptr<InputTimeline> timeline;
        if (!o.input.empty()) timeline = std::make_shared<InputTimeline>(InputTimeline::load(o.input));
        std::function<void()> pump;
#if WF_HAVE_INSPECTOR
        // Made after the renderer, on its context; the overlay that draws it is dropped before it goes.
        std::unique_ptr<Inspector> inspector;
        if (window) inspector = std::make_unique<Inspector>(world, window->sdlWindow(), o.game);
        struct DropOverlay {
            RenderModule& render;
            ~DropOverlay() { render.setOverlay({}); }
        } dropOverlay{render};
        if (inspector) {
            render.setOverlay([ins = inspector.get()] { ins->draw(); });
            pump = [b = backend.get(), ins = inspector.get()] {
                SDL_Event e;
                while (SDL_PollEvent(&e))
                    if (!ins->handleEvent(e)) b->handleEvent(e);
                b->applyCursor();
            };
        }
#endif
        if (backend && !pump) pump = [b = backend.get()] { b->pump(); };
        useFeeders(world, pump, timeline);
        useMouseTouchRule(world, o, timeline.get());

        world.loadSceneNow(scene);
        if (const std::string bad = checkWatches(world, o.watches); !bad.empty()) {
            err << bad << '\n';
            if (trace) trace->writeEnd(world, "error", bad);
            return 2;
        }
        if (trace) trace->sampleWatches(world);
        std::string reason;
        try {
            reason = window ? runWindowed(o, world, *window, *backend, trace.get())
                            : runHeadless(o, world, trace.get());
        } catch (const std::exception& e) {
            if (trace) trace->writeEnd(world, "error", e.what());
            throw;
        }
        if (trace) trace->writeEnd(world, reason);
        return reportScreenshots(o, render, out, err, 0);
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
