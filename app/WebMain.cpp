// The browser's entry point. The program is the desktop's, with its options (the page passes
// them), but a page may not block: main() sets the game up on the heap and returns, and each of
// the browser's animation frames runs one frame of it. The page reaches the running game through
// the wf_hook_* functions (web/wayfarer.js wraps them as window.wayfarer).

#include "app/ObjectPath.h"
#include "app/Options.h"
#include "app/Trace.h"
#include "engine/adsdk/AdsModule.h"
#include "engine/audio/AudioModule.h"
#include "engine/controls/DragJoystick.h"
#include "engine/controls/Joystick.h"
#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "engine/input/SdlInputBackend.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Window.h"
#include "engine/ui/RectTransform.h"

#include <emscripten.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace wf {

namespace {

// A tab in the background gets no frames; coming back must not turn into one giant step.
constexpr float kMaxFrameTime = 0.1f;
// Frames averaged for the frame time the page hook reports.
constexpr int kFrameTimeWindow = 120;

struct WebGame {
    Options options;
    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    std::unique_ptr<TraceWriter> trace;
    std::unique_ptr<SdlInputBackend> backend;
    double lastFrameMs = 0;
    std::vector<double> stepMs;  ///< the game's own time of the last frames, a ring
    size_t nextStep = 0;
    bool ended = false;
    std::string hookReply;  ///< the last hook answer, alive until the next call
};

WebGame* running = nullptr;

bool sceneHasTouchControls(const World& world) {
    for (const GameObject* o : world.objects())
        if (o->getComponent<DragJoystick>() || o->getComponent<Joystick>()) return true;
    return false;
}

void end(WebGame& g, const std::string& reason, const std::string& message = {}) {
    g.ended = true;
    emscripten_cancel_main_loop();
    if (g.trace) g.trace->writeEnd(*g.world, reason, message);
    EM_ASM(
        {
            if (Module["onGameEnded"]) Module["onGameEnded"](UTF8ToString($0), UTF8ToString($1));
        },
        reason.c_str(), message.c_str());
}

void frame(void* arg) {
    WebGame& g = *static_cast<WebGame*>(arg);
    if (g.ended) return;
    const double now = emscripten_get_now();
    const float dt = g.lastFrameMs == 0 ? 1.0f / 60.0f
                                        : std::clamp(static_cast<float>((now - g.lastFrameMs) / 1000.0), 0.0f,
                                                     kMaxFrameTime);
    g.lastFrameMs = now;
    try {
        g.world->step(dt);
        if (g.trace) g.trace->sampleWatches(*g.world);
    } catch (const std::exception& e) {
        std::cerr << "wayfarer: " << e.what() << '\n';
        end(g, "error", e.what());
        return;
    }
    const double spent = emscripten_get_now() - now;
    if (g.stepMs.size() < kFrameTimeWindow)
        g.stepMs.push_back(spent);
    else
        g.stepMs[g.nextStep] = spent;
    g.nextStep = (g.nextStep + 1) % kFrameTimeWindow;
    if (g.world->time().frameCount == 1)
        EM_ASM({
            if (Module["onFirstFrame"]) Module["onFirstFrame"]();
        });
    if (g.world->quitRequested()) end(g, "quit");
}

WorldOptions worldOptions(const Options& o) {
    WorldOptions w;
    w.contentRoot = std::filesystem::path(o.game).parent_path().string();
    if (w.contentRoot.empty()) w.contentRoot = ".";
    w.seed = o.seed;
    w.headless = false;  // the page's canvas is the window, with sound
    w.screenWidth = o.width;
    w.screenHeight = o.height;
    w.dataDir = o.dataDir;
    return w;
}

/// Sets the game up and starts its frames; returns the exit code of a failed start.
int start(const std::vector<std::string>& args) {
    std::string error;
    std::optional<Options> parsed = parseOptions(args, error);
    if (!parsed) {
        std::cerr << "wayfarer: " << error << '\n';
        return 2;
    }
    auto g = std::make_unique<WebGame>();
    g->options = std::move(*parsed);
    const Options& o = g->options;
    try {
        GameData game = LevelLoader::loadGame(o.game);
        const int scene = o.scene.value_or(0);
        if (scene < 0 || scene >= static_cast<int>(game.scenes.size())) {
            std::cerr << "wayfarer: option --scene " << scene << ": " << o.game << " has "
                      << game.scenes.size() << " scenes\n";
            return 2;
        }
        WindowSettings ws;
        ws.title = game.title.empty() ? "Wayfarer" : game.title;
        ws.width = o.width;
        ws.height = o.height;
        ws.vsync = false;  // the browser's animation frames pace the loop
        g->window = std::make_unique<Window>(ws);

        g->world = std::make_unique<World>(worldOptions(o));
        World& world = *g->world;
        world.log().setEcho(false);
        world.log().addSink([](const LogLine& l) {
            if (l.level != LogLevel::Info) std::cerr << "[" << toString(l.level) << "] " << l.text << '\n';
        });
        world.setGame(game);
        adsOf(world).setCommandLineSettings(o.adNetwork);
        if (!o.trace.empty()) {
            g->trace = std::make_unique<TraceWriter>(o.trace, o.watches, o.watchTicks);
            g->trace->attach(world);
        }
        RendererSettings rs;
        rs.fontFile = o.font;
        world.module<RenderModule>().drawToWindow(*g->window, rs);
        g->backend = std::make_unique<SdlInputBackend>(inputOf(world), g->window->sdlWindow(),
                                                       SdlInputBackend::Options{o.mouseAsTouch});
        world.module<InputModule>().setFeeder([b = g->backend.get()](Input&, const World&) { b->pump(); });
        // A mouse on the touch controls acts as a finger, as on the desktop.
        if (o.mouseAsTouch)
            world.module<InputModule>().setMouseTouchRule(sceneHasTouchControls, world);
        else
            world.module<InputModule>().setMouseTouchRule([](const World&) { return false; }, world);
        world.loadSceneNow(scene);
        if (g->trace) g->trace->sampleWatches(world);
    } catch (const std::exception& e) {
        std::cerr << "wayfarer: " << e.what() << '\n';
        return 1;
    }
    running = g.release();  // lives as long as the page
    emscripten_set_main_loop_arg(frame, running, 0, 0);
    return 0;
}

}  // namespace

}  // namespace wf

extern "C" {

/// The running game as JSON: {"frame", "scene", "ended", "frameTimeMs" (mean of the game's own time
/// per frame over the last frames), "screen": [w, h], "audio": {"device" (the backend's name),
/// "voices" (playing now), "renderedFrames", "audibleFrames" (mixed for the device so far, and of
/// those the ones with sound in them)}}; null before the game runs.
EMSCRIPTEN_KEEPALIVE const char* wf_hook_state() {
    using namespace wf;
    if (!running) return "null";
    WebGame& g = *running;
    double sum = 0;
    for (double ms : g.stepMs) sum += ms;
    const Input& input = inputOf(*g.world);
    Json state = {{"frame", g.world->time().frameCount},
                  {"scene", g.world->sceneIndex()},
                  {"ended", g.ended},
                  {"frameTimeMs", g.stepMs.empty() ? 0.0 : sum / static_cast<double>(g.stepMs.size())},
                  {"screen", {input.screenWidth(), input.screenHeight()}}};
    AudioSystem& audio = g.world->module<AudioModule>().system();
    state["audio"] = {{"device", audio.backend().name()},
                      {"voices", audio.mixer().playingVoiceCount()},
                      {"renderedFrames", audio.mixer().renderedFrames()},
                      {"audibleFrames", audio.mixer().audibleFrames()}};
    g.hookReply = state.dump();
    return g.hookReply.c_str();
}

/// Where a UI element of the running scene is on the screen, as JSON [x, y, width, height] in the
/// canvas's pixels from its top left; null when the path names no UI element.
EMSCRIPTEN_KEEPALIVE const char* wf_hook_ui_rect(const char* path) {
    using namespace wf;
    if (!running) return "null";
    WebGame& g = *running;
    GameObject* o = findObjectByPath(*g.world, path ? path : "");
    const Ref<RectTransform> rt = o ? o->getComponent<RectTransform>() : Ref<RectTransform>{};
    if (!rt) return "null";
    const Rect r = rt->screenRect();
    g.hookReply = Json::array({r.x, r.y, r.width, r.height}).dump();
    return g.hookReply.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    return wf::start(std::vector<std::string>(argv + 1, argv + argc));
}
