// The program's picture: headless screenshots rendered offscreen, and the windowed loop (on
// SDL's offscreen video driver, so it runs without a display).
#include "app/Program.h"
#include "engine/core/Core.h"
#include "engine/core/Image.h"
#include "engine/input/InputModule.h"
#include "tests/app/OffscreenWindows.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace wf {
namespace {

namespace fs = std::filesystem;

// Does something to the running program at frame `atFrame` and records what the input saw.
class WindowProbe final : public Component {
public:
    // Counts updates from 1, because the counter is raised before it is compared.
    int atFrame = 2;
    std::string action;  // "click", "resize", "quit" (the game asks) or "close" (the window is closed)
    // Static so that the test can read the values after runProgram has returned. They carry over
    // into the next run unless they are reset.
    static inline int updates = 0;
    static inline int touches = 0;
    static inline Vec2 screen{0, 0};

    void update() override {
        ++updates;
        const Input& in = inputOf(world());
        touches = std::max(touches, in.touchCount());
        screen = {float(in.screenWidth()), float(in.screenHeight())};
        // Equality makes the action happen once. It also depends on the counter starting at 0: one
        // that begins past atFrame never meets it, and the probe then does nothing.
        if (updates != atFrame) return;
        SDL_Event e{};
        // The press goes into SDL's queue, so the game sees it when a later frame pumps events,
        // not during this update. No release is sent.
        if (action == "click") {
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = SDL_PRESSED;
            e.button.x = 20;
            e.button.y = 20;
            SDL_PushEvent(&e);
        } else if (action == "close") {
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        } else if (action == "resize") {
            // The probe has no handle to the window, so it asks SDL for the one whose GL context
            // is current on this thread.
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 100);
        } else if (action == "quit") {
            world().requestQuit();
        }
    }
};
// Registering the two fields lets a scene's JSON choose the frame and the action.
const Registration<WindowProbe> kWindowProbe("WindowProbe", [](auto& t) { WF_FIELDS(t, atFrame, action); });

struct ShotResult {
    int code;
    std::string out, err;
};

ShotResult run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runProgram(args, out, err);
    return {code, out.str(), err.str()};
}

// The point must lie inside the image. Pixels are stored row by row with 4 bytes each, so (100,
// 75) in a picture 200 wide starts at byte (75 * 200 + 100) * 4 = 60400.
bool isRed(const Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
    // Compares red with the other channels instead of expecting an exact colour, because the light
    // shades the box: (90, 20, 20) passes and white does not. The floor of 60 rules out nearly
    // black pixels, where a ratio says little.
    return p[0] > 60 && p[0] > 3 * p[1] && p[0] > 3 * p[2];
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "game.json") << R"({"title": "Shots", "scenes": ["scenes/box.json"]})";
        scene("");
    }
    // A red box in front of the main camera, and optionally a probe.
    void scene(const std::string& probeFields) {
        // An empty string leaves the probe out. Other text is pasted in raw as the value of
        // "fields", so a caller may close that component itself and open more after it, as long as
        // the last one is left without its closing brace.
        std::ofstream(dir / "scenes/box.json") << R"({"objects": [
          {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
          {"name": "Sun", "rotation": [50, 30, 0], "components": [{"type": "Light"}]},
          {"name": "Box", "position": [0, 0, 3], "rotation": [0, 30, 0],
           "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:box", "color": [1, 0, 0, 1]}}]})" +
                                                      (probeFields.empty()
                                                           ? std::string()
                                                           : R"(, {"name": "Probe", "components": [
            {"type": "WindowProbe", "fields": )" + probeFields + "}]}") +
                                                      "]}";
    }
    // The data folder lies inside the temporary one, so what a run stores stays out of the user's
    // own data.
    std::vector<std::string> common() {
        return {"--game", (dir / "game.json").string(), "--data-dir", (dir / "data").string()};
    }
    std::vector<std::string> with(std::vector<std::string> extra) {
        auto args = common();
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Has to be declared before dir, which is initialised from it.
    test::TempFolder folder{"shots"};
    fs::path dir = folder.path();
};

TEST_F(ScreenshotTest, HeadlessRunWritesPngsNamedByTimeAtTheScreenSize) {
    const fs::path out = dir / "shots";
    const ShotResult r = run(with({"--headless", "--frames", "30", "--screenshot", "0.1,0.25", "--out",
                                   out.string(), "--size", "200x150"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("wrote 2 screenshots to " + out.string()), std::string::npos) << r.out;
    for (const char* name : {"shot-0000.10.png", "shot-0000.25.png"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(out / name));
        const Image img = Image::load((out / name).string());
        EXPECT_EQ(img.width, 200);
        EXPECT_EQ(img.height, 150);
        // The box stands straight ahead of the camera, so the middle of the 200 by 150 picture
        // must show it.
        EXPECT_TRUE(isRed(img, 100, 75));
    }
}

TEST_F(ScreenshotTest, ScreenshotProblemsFailTheRunWithAClearError) {
    const fs::path out = dir / "shots";
    // The first case asks for a time that 10 frames do not reach. In the last, 1.001 and 1.004
    // differ as times but both become 1.00 in a name with two decimals, so one picture would
    // overwrite the other.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frames", "10", "--screenshot", "0.1,5"},
         "1 screenshot was not taken, at 5 s: the run ended first (add frames with --frames)"},
        {{"--screenshot", "0.5", "--font", (dir / "missing.ttf").string()}, "font file not found"},
        {{"--screenshot", "1.001,1.004"}, "would both be written to shot-0001.00.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        fs::remove_all(out);
        auto args = with({"--headless", "--out", out.string()});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ShotResult r = run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(out / "shot-0000.50.png"))
        << "a missing font stops the run before its first frame";
}

TEST_F(ScreenshotTest, WindowedRunWithoutADisplayFailsClearly) {
    // SDL_VIDEODRIVER is cleared along with the display variables, since a driver named there
    // could open a window without any display.
    const char* saved[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // Holds copies, because the pointers getenv returns need not survive the unsetenv calls.
    // Variables that were not set are not recorded and so stay unset afterwards.
    std::vector<std::pair<std::string, std::string>> restore;
    for (const char* v : saved)
        if (const char* s = std::getenv(v)) restore.emplace_back(v, s);
    for (const char* v : saved) unsetenv(v);
    const ShotResult r = run(with({"--frames", "3"}));
    // Put back before the results are checked, as the environment is shared with the tests that
    // follow in this process.
    for (auto& [k, v] : restore) setenv(k.c_str(), v.c_str(), 1);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no display to open the game window on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

class WindowedTest : public ScreenshotTest {
protected:
    void SetUp() override {
        ScreenshotTest::SetUp();
        // Has to come before the run, which is when SDL reads the variable to pick its driver.
        windowsOffscreen();
        WindowProbe::updates = WindowProbe::touches = 0;
    }
    void TearDown() override {
        windowsOnTheDisplay();
        ScreenshotTest::TearDown();
    }
};

TEST_F(WindowedTest, DrawsIntoTheWindowAndShootsIt) {
    const fs::path out = dir / "shots";
    const ShotResult r =
        run(with({"--frames", "20", "--screenshot", "0", "--out", out.string(), "--size", "160x120"}));
    ASSERT_EQ(r.code, 0) << r.err;
    const Image img = Image::load((out / "shot-0000.00.png").string());
    EXPECT_EQ(img.width, 160);
    EXPECT_EQ(img.height, 120);
    EXPECT_TRUE(isRed(img, 80, 60));
}

TEST_F(WindowedTest, ResizingTheWindowResizesTheScreenAndThePicture) {
    // Replaces the scene SetUp wrote; the program reads the file when it starts, so this has to
    // precede run.
    scene(R"({"atFrame": 1, "action": "resize"})");
    const fs::path out = dir / "shots";
    // The first frame counts 1/60 s and none more than 0.1 s, so 0.2 s comes two frames after the
    // resize at the earliest; frames take 1/240 s at least, so 80 of them reach it.
    const ShotResult r =
        run(with({"--frames", "80", "--screenshot", "0.2", "--out", out.string(), "--size", "160x120"}));
    ASSERT_EQ(r.code, 0) << r.err;
    // The probe's last update left this value, so it shows the size the game ended with rather
    // than the 160 by 120 it was given.
    EXPECT_EQ(WindowProbe::screen, Vec2(200, 100));
    const Image img = Image::load((out / "shot-0000.20.png").string());
    EXPECT_EQ(img.width, 200);
    EXPECT_EQ(img.height, 100);
    EXPECT_TRUE(isRed(img, 100, 50));
}

TEST_F(WindowedTest, EndsWhenTheGameQuitsOrTheWindowCloses) {
    // The game's request ends the frame that made it; a close is seen when the next frame pumps events.
    const struct {
        // With the action at update 3, a quit leaves the count at 3. A close is only queued then;
        // frame 4 picks it up and still updates, which makes 4. Both are far below the 50 frames
        // allowed, so the run did end early.
        const char* action;
        int frames;
    } cases[] = {{"quit", 3}, {"close", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // A count of 3 left from the first case would make the next run start at 4, and its probe
        // would miss frame 3.
        WindowProbe::updates = 0;
        scene(std::string(R"({"atFrame": 3, "action": ")") + c.action + "\"}");
        const ShotResult r = run(with({"--frames", "50"}));
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(WindowProbe::updates, c.frames);
    }
}

TEST_F(WindowedTest, PumpsWindowEventsIntoInputWithTheMouseAsATouchInTouchScenesUnlessTurnedOff) {
    // The probe's own joystick makes the scene a touch scene.
    const std::string touchControls = R"({"atFrame": 2, "action": "click"}},
        {"type": "Joystick"}, {"type": "GUITexture")";
    // The second case differs from the first in the option and the third in the controls, so each
    // condition for a touch is shown to be needed.
    const struct {
        std::string probe;
        std::vector<std::string> extra;
        int touches;
    } cases[] = {{touchControls, {}, 1},
                 {touchControls, {"--no-mouse-touch"}, 0},
                 {R"({"atFrame": 2, "action": "click"})", {}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.probe + (c.extra.empty() ? "" : " " + c.extra[0]));
        WindowProbe::touches = 0;
        // Without this the second case would start at 6 and its click at update 2 would not be
        // sent, so its 0 touches would prove nothing.
        WindowProbe::updates = 0;
        scene(c.probe);
        // The click is queued in update 2 and arrives a frame later, so 6 frames leave the probe
        // time to see it.
        auto args = with({"--frames", "6", "--size", "320x240"});
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ShotResult r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(WindowProbe::touches, c.touches);
        EXPECT_EQ(WindowProbe::screen, Vec2(320, 240)) << "the input's screen is the window's pixel size";
    }
}

}  // namespace
}  // namespace wf
