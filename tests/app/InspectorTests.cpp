// The live inspector: F1 shows it over the game window, fields edit while the game runs,
// and F5 reloads the running scene from its files or, with bad data, keeps it.
#if WF_HAVE_INSPECTOR

#include "app/inspector/Inspector.h"
#include "engine/core/Core.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "tests/app/OffscreenWindows.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace wf {
namespace {

namespace fs = std::filesystem;

// Checks the inspector at two levels: InspectorPanel directly, for reloading, editing fields and
// drawing, and Inspector with a real window on an offscreen driver, for its keys and its overlay.
// Each test writes a small game to a folder of its own, loads it into a World and then edits the
// scene file or a live component. A reload checks the files first; good data replaces the scene in
// the next world step, bad data leaves it running and reports the errors.
class InspectedThing final : public Component {
public:
    float speed = 1;
    std::vector<int> steps{1, 2};
    // Refers to another object, which level data names by id or path; that name must resolve
    // before the data is accepted.
    Ref<GameObject> target;
};
// The type and field names appear word for word in the expected error messages.
const Registration<InspectedThing> kInspectedThing("InspectedThing",
                                                   [](auto& t) { WF_FIELDS(t, speed, steps, target); });

// Writes a game of one scene with two objects, Box and Lid. Tests that need other content
// overwrite the scene file before or after loading it.
class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("wayfarer-inspector-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "templates");
        std::ofstream(dir_ / "game.json") << R"({"scenes": ["scene.json"]})";
        writeScene(R"([{"name": "Box", "components": [{"type": "InspectedThing"}]}, {"name": "Lid"}])");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Takes the object array as text, so a test can write faulty data. The 12 characters put in
    // front of it shift the columns in parse errors.
    void writeScene(const std::string& objects) {
        std::ofstream(dir_ / "scene.json") << R"({"objects": )" << objects << "}";
    }
    WorldOptions options() const {
        WorldOptions o;
        o.contentRoot = dir_.string();
        o.dataDir = (dir_ / "data").string();
        return o;
    }
    std::string gameFile() const { return (dir_ / "game.json").string(); }

    fs::path dir_;
};

// reload() checks the edited files and reports at once, but the running scene is replaced only
// during the next step. That is why the world is stepped before Box is expected gone and Crate
// present.
TEST_F(InspectorTest, ReloadReadsTheEditedSceneAtTheEndOfTheFrame) {
    World world(options());
    world.setGame(LevelLoader::loadGame(gameFile()));
    world.loadSceneNow(0);
    InspectorPanel panel(world, gameFile());

    writeScene(R"([{"name": "Crate", "components": [{"type": "InspectedThing", "fields": {"speed": 3}}]}])");
    panel.reload();
    EXPECT_EQ(panel.reloadErrors(), std::vector<std::string>{});
    world.step(0.02f);
    EXPECT_FALSE(world.find("Box"));
    ASSERT_TRUE(world.find("Crate"));
    EXPECT_EQ(world.find("Crate")->getComponent<InspectedThing>()->speed, 3);
}

// Covers three kinds of bad data: an unknown field, a number too large to parse and a reference
// that leads nowhere. In the second case 12 characters of wrapper and 79 of objects precede 1e400,
// which gives column 92.
TEST_F(InspectorTest, ReloadRefusesBadDataWithTheChecksMessagesAndKeepsTheScene) {
    World world(options());
    world.setGame(LevelLoader::loadGame(gameFile()));
    world.loadSceneNow(0);
    InspectorPanel panel(world, gameFile());

    const struct {
        const char* objects;
        const char* error;
    } cases[] = {
        {R"([{"name": "Box", "components": [{"type": "InspectedThing", "fields": {"sped": 3}}]}])",
         "scene.json: /objects/0/components/0/fields/sped: unknown field 'sped' of InspectedThing (did you "
         "mean "
         "'speed'?)"},
        {R"([{"name": "Box", "components": [{"type": "InspectedThing", "fields": {"speed": 1e400}}]}])",
         "scene.json: malformed JSON at line 1, column 92: number overflow parsing '1e400'"},
        {R"([{"name": "Box", "children": [{"name": "T", "components": [{"type": "InspectedThing",
            "fields": {"target": "Nowhere"}}]}]}])",
         "scene.json: /objects/0/children/0/components/0/fields/target: no object with id or path 'Nowhere' "
         "in "
         "this file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        writeScene(c.objects);
        // The same words as --check says them.
        EXPECT_EQ(LevelLoader::check(gameFile()), std::vector<std::string>{c.error});
        // The same panel is used for each case, so its error list must hold just the latest
        // failure and not pile up.
        panel.reload();
        EXPECT_EQ(panel.reloadErrors(), std::vector<std::string>{c.error});
        // A reload would take effect in a step, so checking for Box and Lid without stepping would
        // prove nothing.
        world.step(0.02f);
        EXPECT_TRUE(world.find("Box")) << "the running scene stays";
        EXPECT_TRUE(world.find("Lid"));
        EXPECT_TRUE(world.log().contains(c.error));
    }
}

// Values are given as JSON text, the way a scene file would hold them, so a string needs its own
// quotes: "\"Lid\"" is a reference, while a bare fast is not JSON at all.
TEST_F(InspectorTest, FieldsEditAsLevelDataWhileTheGameRuns) {
    World world(options());
    world.setGame(LevelLoader::loadGame(gameFile()));
    world.loadSceneNow(0);
    InspectorPanel panel(world, gameFile());
    // The reference stays good because nothing in this test reloads the scene or destroys Box.
    InspectedThing& thing = *world.find("Box")->getComponent<InspectedThing>();

    std::string error;
    EXPECT_TRUE(panel.setField(thing, "steps", "[4, 5, 6]", error)) << error;
    EXPECT_EQ(thing.steps, (std::vector<int>{4, 5, 6}));
    EXPECT_TRUE(panel.setField(thing, "target", "\"Lid\"", error)) << error;
    EXPECT_EQ(thing.target.get(), world.find("Lid").get());

    // A bad value changes nothing and says why.
    EXPECT_FALSE(panel.setField(thing, "steps", "[7, \"x\"]", error));
    // The 1 in value/1 is the index of the faulty element. The 7 before it was valid, yet the list
    // keeps 4, 5, 6: a value is taken whole or not at all.
    EXPECT_EQ(error, "InspectedThing.steps: value/1: expected a whole number, got a string");
    EXPECT_EQ(thing.steps, (std::vector<int>{4, 5, 6}));
    EXPECT_FALSE(panel.setField(thing, "target", "\"Nowhere\"", error));
    EXPECT_EQ(thing.target.get(), world.find("Lid").get());
    EXPECT_FALSE(panel.setField(thing, "speed", "fast", error));
    EXPECT_EQ(error, "speed: not JSON: fast");
}

TEST_F(InspectorTest, PanelDrawsTheChosenObjectsComponentsAndFields) {
    writeScene(R"([{"name": "Box", "components": [{"type": "InspectedThing", "fields": {"target": "Box/Lid"}},
                   {"type": "Image"}], "children": [{"name": "Lid", "active": false}]}])");
    World world(options());
    world.setGame(LevelLoader::loadGame(gameFile()));
    world.loadSceneNow(0);
    world.log().warning("a line for the log window");
    InspectorPanel panel(world, gameFile());
    panel.select(world.find("Box").get());

    // ImGui without a window: the panel's windows are laid out and turned into triangles.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from reading or writing its settings file, so window positions saved earlier
    // cannot alter the layout.
    io.IniFilename = nullptr;
    io.DisplaySize = {1280, 720};
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the font atlas, which NewFrame needs and a render backend would
    // otherwise see to. The pixels themselves are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    int vertices = 0;
    // Two frames, because ImGui uses the first one in which a window appears to measure its
    // contents; the vertex count is kept from the second.
    for (int frame = 0; frame < 2; ++frame) {
        io.DeltaTime = 1 / 60.0f;
        ImGui::NewFrame();
        panel.build();
        ImGui::Render();
        vertices = ImGui::GetDrawData()->TotalVtxCount;
    }
    EXPECT_GT(vertices, 1000) << "tree, fields and log";
    ImGui::DestroyContext();
    EXPECT_EQ(panel.selected(), world.find("Box").get());
}

// In a window on SDL's offscreen video driver: F1 draws the inspector over the game's picture.
TEST_F(InspectorTest, F1ShowsTheInspectorOverTheGameAndF5Reloads) {
    // Must come before the window is created, since SDL picks its video driver when video starts.
    windowsOffscreen();
    {
        // The inner block destroys the inspector, the world and the window, in that order, before
        // the display driver is restored below.
        WindowSettings ws;
        ws.width = 640;
        ws.height = 480;
        Window window(ws);
        World world(options());
        world.setGame(LevelLoader::loadGame(gameFile()));
        RenderModule& render = world.module<RenderModule>();
        render.drawToWindow(window, {});
        world.loadSceneNow(0);
        Inspector inspector(world, window.sdlWindow(), gameFile());

        Image shot;
        // Takes the screenshot inside the overlay, after the inspector has drawn, so the picture
        // holds both the game and the inspector. The lambda refers to locals, so it must be
        // removed before they go.
        render.setOverlay([&] {
            inspector.draw();
            shot = render.renderer()->screenshot();
        });
        // Steps one frame, which fills shot through the overlay, then counts the pixels whose red,
        // green and blue add up to more than 300 of 765.
        auto brightPixels = [&] {
            world.step(1 / 60.0f);
            int n = 0;
            // Adding 3 to i instead of subtracting from the size keeps an empty picture from
            // wrapping the unsigned number round.
            for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
                n += shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 300 ? 1 : 0;
            return n;
        };
        EXPECT_EQ(brightPixels(), 0) << "no camera: a black picture, and no inspector yet";

        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F1;
        EXPECT_TRUE(inspector.handleEvent(key)) << "F1 is the inspector's, not the game's";
        EXPECT_TRUE(inspector.shown());
        inspector.draw();  // ImGui lays its windows out in the first frame they appear
        EXPECT_GT(brightPixels(), 100) << "the inspector's text";

        // The same key event again: F1 toggles, so the picture must go back to fully black.
        EXPECT_TRUE(inspector.handleEvent(key));
        EXPECT_FALSE(inspector.shown());
        EXPECT_EQ(brightPixels(), 0);

        // No component type is called Nothing, so the reload by F5 has to fail. The inspector was
        // hidden just before, so being shown afterwards comes from the refusal.
        writeScene(R"([{"name": "Box", "components": [{"type": "Nothing"}]}])");
        key.key.keysym.sym = SDLK_F5;
        EXPECT_TRUE(inspector.handleEvent(key));
        EXPECT_TRUE(inspector.shown()) << "a refused reload shows why";
        // Drops the lambda while inspector and shot still exist; both are destroyed before the
        // world that holds the render module.
        render.setOverlay({});
    }
    windowsOnTheDisplay();
}

}  // namespace
}  // namespace wf

#endif
