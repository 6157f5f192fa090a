/*
 * Runs whole worlds and checks what the render module makes of their cameras, lights, mesh
 * renderers, particle bursts and UI. The fixture gives its world an offscreen target; a test then
 * loads a scene, steps the world and looks either at the pixels from capture or at the FrameDesc
 * from buildFrame, which shows values before they are drawn. Both read the components at the
 * moment of the call, so a changed field shows without another step. Two tests use a plain
 * TestWorld with no target, to check argument errors and headless running.
 */
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleBurst.h"
#include "engine/render/RenderModule.h"
#include "tests/engine/render/RenderTesting.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace wf {
namespace {

using testing::isRed;
using testing::Pixel;
using testing::pixelAt;

// Given both to the world as its screen size and to the module as its target size. They must
// agree, since tests compare UI rects and screen points with pixels of the picture.
constexpr int kWidth = 160, kHeight = 120;

// A red box ahead of the main camera, a blue sky, a light and a white label at the top-left.
constexpr const char* kScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, 0],
   "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 0, 1, 1]}}]},
  {"name": "Sun", "rotation": [50, 30, 0],
   "components": [{"type": "Light", "fields": {"intensity": 0.85, "ambient": [0.15, 0.15, 0.15, 1]}}]},
  {"name": "Box", "position": [0, 0, 2.5], "rotation": [-25, 35, 0],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:box", "color": [1, 0, 0, 1]}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Label", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                           "anchoredPosition": [4, -4], "sizeDelta": [120, 24]}},
      {"type": "Text", "fields": {"text": "Wayfarer", "fontSize": 16, "color": [1, 1, 1, 1]}}]}]}
]})";

WorldOptions smallScreen() {
    WorldOptions o = TestWorld::defaultOptions();
    o.screenWidth = kWidth;
    o.screenHeight = kHeight;
    return o;
}

// Exact on purpose: a blended glyph edge or a trace of the box fails it. It only suits scenes
// whose background is pure blue.
bool isBlue(Pixel p) {
    return p.r == 0 && p.g == 0 && p.b == 255;
}

// isRed counts as 0 or 1, so the sum is the number of red pixels.
int redCount(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) n += isRed(pixelAt(img, x, y));
    return n;
}

// Mean column of the red pixels, or -1 when there are none.
float redColumn(const Image& img) {
    // Integer sums stay exact: even an all-red 160 × 120 picture adds up to only 1,526,400.
    long sum = 0, n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (isRed(pixelAt(img, x, y))) sum += x, ++n;
    // Red at columns 10 and 20 gives 15. The -1 lies below any real column, so callers can tell an
    // empty picture from red at column 0.
    return n ? float(sum) / float(n) : -1;
}

// Each test gets its own world, built at the small screen size before SetUp asks its render module
// for a target. Without that request the module has no output and capture throws, as the headless
// test at the end of the namespace shows.
class RenderModuleTest : public ::testing::Test {
protected:
    RenderModuleTest() : w(smallScreen()) {}
    void SetUp() override { render().useOffscreen(kWidth, kHeight); }
    RenderModule& render() { return w->module<RenderModule>(); }

    TestWorld w;
};

TEST_F(RenderModuleTest, DrawsTheSceneThroughItsComponentsWithTheUiOnTop) {
    w.load(kScene);
    w.step();
    const Image img = render().capture();
    img.savePng(testing::outputPath("module_scene.png"));
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    const Pixel centre = pixelAt(img, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(isRed(centre)) << centre.r << "," << centre.g << "," << centre.b;
    // Ambient 0.15 alone gives a red of 0.15 × 255, about 38; the margin of 30 can only come from
    // the Light.
    EXPECT_GT(centre.r, 38 + 30) << "lit by the Light, not by ambient alone";
    EXPECT_TRUE(isBlue(pixelAt(img, kWidth - 1, kHeight - 1))) << "the camera's background colour";

    // The label is anchored to the top-left corner, 4 in and 4 down, and is 120 × 24 in size, so
    // it covers columns 4 to 123 and rows 4 to 27.
    int white = 0;
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 124; ++x)
            if (const Pixel p = pixelAt(img, x, y); p.r > 200 && p.g > 200 && p.b > 200) ++white;
    EXPECT_GT(white, 20) << "the label's glyphs";
    // Left of column 4 and below row 27, so just outside the label on both axes.
    EXPECT_TRUE(isBlue(pixelAt(img, 2, 30))) << "nothing drawn outside the label";
}

TEST_F(RenderModuleTest, ReadsWorldPosesAtRenderTime) {
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 0, 1, 1]}}]},
      {"name": "Carrier", "position": [-1.5, 0, 4], "children": [
        {"name": "Box", "position": [0, 0, 0],
         "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:box", "color": "#ff0000"}}]}]}
    ]})");
    w.step();
    const float before = redColumn(render().capture());
    // Rules out the -1 for no red, which would pass the next check without a box in sight.
    ASSERT_GE(before, 0);
    EXPECT_LT(before, kWidth / 2.0f);

    // Moving the parent moves the drawn child in the very next picture.
    w.object("Carrier").transform().setPosition({1.5f, 0, 4});
    EXPECT_GT(redColumn(render().capture()), kWidth / 2.0f);
}

TEST_F(RenderModuleTest, DrawsOnlyEnabledRenderersOnActiveObjectsWithAMesh) {
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 0, 1, 1]}}]},
      {"name": "Box", "position": [0, 0, 4],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:box", "color": [1, 0, 0, 1]}}]}
    ]})");
    w.step();
    GameObject& box = w.object("Box");
    MeshRenderer& mr = w.component<MeshRenderer>("Box");
    // Shows that the box is in view to begin with; without this the zeros below would prove
    // nothing.
    ASSERT_GT(redCount(render().capture()), 100);

    mr.setEnabled(false);
    EXPECT_EQ(redCount(render().capture()), 0) << "renderer disabled";
    // Each switch is put back before the next is tried, so every zero has a single cause.
    mr.setEnabled(true);
    box.setActive(false);
    EXPECT_EQ(redCount(render().capture()), 0) << "object switched off";
    box.setActive(true);
    mr.mesh = {};
    EXPECT_EQ(redCount(render().capture()), 0) << "no mesh";
    mr.mesh = w->assets().load<MeshData>("primitive:sphere");
    EXPECT_GT(redCount(render().capture()), 100) << "back, as a sphere";
    w->destroy(box);
    // Unlike the switches above, destroying is checked only after a step. box and mr must not be
    // used from here on.
    w.step();
    EXPECT_EQ(redCount(render().capture()), 0) << "removed";
}

TEST_F(RenderModuleTest, CursorRayHitsWhatIsDrawnUnderTheCursor) {
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [1, 2, -3], "rotation": [20, -15, 0],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 50, "backgroundColor": [0, 0, 1, 1]}}]},
      {"name": "Marker", "scale": [0.2, 0.2, 0.2],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:sphere", "color": [1, 0, 0, 1]}}]}
    ]})");
    w.step();
    const Camera& cam = w.component<Camera>("Cam");
    // Bottom-left screen points; the picture's rows run from the top.
    for (const Vec2 point : {Vec2{30, 25}, Vec2{120, 90}, Vec2{80, 60}}) {
        SCOPED_TRACE(::testing::Message() << point.x << "," << point.y);
        // Puts the small marker 6 units along the ray through the point, so that it covers the
        // pixel there only if ray and picture use the same projection. The camera is moved,
        // pitched and turned so that an error in any of these shows.
        w.object("Marker").transform().setPosition(cam.screenPointToRay(point).getPoint(6));
        const Image img = render().capture();
        // Flips from bottom-left to top-left rows: a point with y 25 is in row 119 - 25 = 94.
        EXPECT_TRUE(isRed(pixelAt(img, int(point.x), kHeight - 1 - int(point.y))));
        // The way back: projecting the marker's position must return the screen point the ray
        // started from.
        const Vec3 back = cam.worldToScreenPoint(w.object("Marker").transform().position());
        EXPECT_NEAR(back.x, point.x, 0.01);
        EXPECT_NEAR(back.y, point.y, 0.01);
    }
}

TEST_F(RenderModuleTest, WithoutACameraTheScreenIsBlack) {
    w.load(
        R"({"objects": [{"name": "Box", "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:box"}}]}]})");
    w.step();
    // The box is in the scene, so black here means that nothing was drawn, not that there was
    // nothing to draw.
    const Pixel p = pixelAt(render().capture(), kWidth / 2, kHeight / 2);
    EXPECT_EQ(p.r + p.g + p.b, 0);
}

TEST_F(RenderModuleTest, BadClipPlanesDrawWithUsableValuesAndWarnOnce) {
    // The Renderer throws on a near clip of 0 or a field of view of 180, so the module has to
    // replace such values before it hands the frame over.
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera",
       "components": [{"type": "Camera", "fields": {"nearClipPlane": 0, "farClipPlane": -5, "fieldOfView": 400}}]},
      {"name": "Box", "position": [0, 0, 4], "components": [{"type": "MeshRenderer", "fields": {"mesh": "primitive:box", "color": [1, 0, 0, 1]}}]}
    ]})");
    w.step();
    // Two pictures from the same bad camera, yet each warning below must be logged once.
    render().capture();
    render().capture();
    EXPECT_EQ(w.logCount("Camera on 'Cam': nearClipPlane 0 must be above 0"), 1);
    EXPECT_EQ(w.logCount("Camera on 'Cam': farClipPlane -5 must be beyond nearClipPlane"), 1);
    EXPECT_EQ(w.logCount("Camera on 'Cam': fieldOfView 400 is outside 1…179 degrees; drawing with 179"), 1);
}

TEST_F(RenderModuleTest, WritesScreenshotsAtTheFirstFrameReachingEachTime) {
    const auto dir = std::filesystem::path(testing::outputPath("module_shots"));
    // Clears pictures of an earlier run, which could otherwise be loaded below in place of missing
    // ones.
    std::filesystem::remove_all(dir);
    w.load(kScene);
    // 0.1 s is five frames of 0.02 s, whose float sum falls a hair short of 0.1.
    render().setScreenshots({0.1, 0, 0.05}, dir.string());
    w.step();
    EXPECT_EQ(render().screenshotsWritten().size(), 1u) << "time 0 is reached by the first frame";
    // Frames 2 to 5. Time 0.05 lies between frame 2 at 0.04 s and frame 3 at 0.06 s, so frame 3
    // writes it; frame 5 must take 0.1 despite the rounding. The times were also given out of
    // order.
    w.step(4);
    ASSERT_EQ(render().screenshotsWritten().size(), 3u);
    EXPECT_EQ(w->time().frameCount, 5);
    EXPECT_TRUE(render().screenshotsPending().empty());
    // Files are named after the requested time, not the frame's: the one written at 0.06 s is
    // still 0000.05.
    for (const char* name : {"shot-0000.00.png", "shot-0000.05.png", "shot-0000.10.png"}) {
        const Image img = Image::load((dir / name).string());
        EXPECT_EQ(img.width, kWidth) << name;
        EXPECT_EQ(img.height, kHeight) << name;
        EXPECT_TRUE(isRed(pixelAt(img, kWidth / 2, kHeight / 2))) << name;
    }
}

TEST(RenderModule, ScreenshotNamesAndBadTimes) {
    EXPECT_EQ(RenderModule::screenshotName(1.5), "shot-0001.50.png");
    EXPECT_EQ(RenderModule::screenshotName(0.1), "shot-0000.10.png");
    // Rounded to hundredths, not cut: 1234.567 becomes 1234.57.
    EXPECT_EQ(RenderModule::screenshotName(1234.567), "shot-1234.57.png");
    TestWorld w;
    RenderModule& render = w->module<RenderModule>();
    const std::string dir = testing::outputPath("module_bad_times");
    EXPECT_THROW(render.setScreenshots({1, -1}, dir), std::invalid_argument);
    try {
        // 1.001 and 1.004 both round to 1.00 and would overwrite each other. The 2 between them
        // shows that the clash is found even when the two are not neighbours.
        render.setScreenshots({1.001, 2, 1.004}, dir);
        FAIL() << "times sharing a file name were accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("shot-0001.00.png"), std::string::npos) << e.what();
    }
}

TEST(RenderModule, HeadlessWorldsMakeNoContext) {
    TestWorld w;
    w.load(kScene);
    // Stepping must work without a target; only asking for a picture is an error.
    w.step(3);
    EXPECT_FALSE(w->module<RenderModule>().hasOutput());
    EXPECT_THROW(w->module<RenderModule>().capture(), std::logic_error);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

TEST_F(RenderModuleTest, CameraAndLightFieldsGiveEveryLevelSkyFogAndShadows) {
    // Tuned starts disabled, so Cam, which sets nothing but its background, shows the defaults
    // first. Tuned has no MainCamera tag and is used later because it is then the only enabled
    // camera.
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"backgroundColor": [0.6, 0.8, 1, 1]}}]},
      {"name": "Tuned", "components": [{"type": "Camera", "enabled": false, "fields": {
         "skyTopColor": [0, 0, 0.5, 1], "fogStart": 10, "fogEnd": 5}}]},
      {"name": "Sun", "components": [{"type": "Light"}]}
    ]})");
    w.step();
    FrameDesc f = render().buildFrame();
    // Defaults: the sky deepens overhead, fog and shadows are on.
    ASSERT_TRUE(f.camera.skyTop);
    // Against the background's 0.6 and 1, red drops to 0.36 while blue stays full, so the sky gets
    // a deeper blue rather than just darker.
    EXPECT_NEAR(f.camera.skyTop->r, 0.36f, 1e-5f);
    EXPECT_NEAR(f.camera.skyTop->b, 1, 1e-5f);
    EXPECT_EQ(f.camera.fogStart, 35);
    EXPECT_EQ(f.camera.fogEnd, 160);
    EXPECT_FLOAT_EQ(f.light.shadowStrength, 0.6f);
    EXPECT_EQ(f.light.shadowDistance, 40);

    // Tuned by the designer; fog that ends before it starts is left out with one warning.
    w.component<Camera>("Cam").setEnabled(false);
    w.component<Camera>("Tuned").setEnabled(true);
    w.component<Light>("Sun").shadowStrength = 0;
    w.step();
    f = render().buildFrame();
    // Built a second time only to show that the fog warning isn't repeated.
    render().buildFrame();
    EXPECT_EQ(*f.camera.skyTop, (Color{0, 0, 0.5f, 1}));
    // A fogEnd of 0 stands for no fog, so the impossible range of 10 to 5 reaches the renderer as
    // fog switched off.
    EXPECT_EQ(f.camera.fogEnd, 0);
    EXPECT_EQ(f.light.shadowStrength, 0);
    EXPECT_EQ(
        w.logCount(
            "Camera on 'Tuned': fogEnd 5 must be beyond fogStart 10 (or 0 for no fog); drawing without fog"),
        1);
}

// A burst at (0, 1, 0) seen from 4 m away: its flash and sparks are unlit items that fly out,
// fall, shrink and are gone after the lifetime, and Play starts them again.
TEST_F(RenderModuleTest, ParticleBurstThrowsSparksOutAndIsGoneAfterItsLifetime) {
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "position": [0, 1, -4], "components": [{"type": "Camera"}]},
      {"name": "Hit", "position": [0, 1, 0], "components": [{"type": "ParticleBurst", "fields": {
         "count": 10, "color": [1, 0, 0, 1], "speed": 4, "lifetime": 0.5, "gravity": 10}}]}
    ]})");
    // A copy of the generator's state before the first step. If the burst drew from the world's
    // generator while playing, the two would give different numbers at the end.
    Random untouched = w->random();
    w.step();
    FrameDesc f = render().buildFrame();
    ASSERT_EQ(f.items.size(), 11u) << "the flash and ten sparks";
    for (const DrawItem& i : f.items) EXPECT_TRUE(i.material.unlit);
    const Image flash = render().capture();
    // Unlit: the sparks in their colour exactly, the flash in it halfway to white.
    int sparkPixels = 0, flashPixels = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Pixel p = pixelAt(flash, x, y);
            sparkPixels += p.r == 255 && p.g == 0;
            // Halfway from red to white puts green at 127.5, so either rounding passes.
            flashPixels += p.r == 255 && std::abs(p.g - 128) <= 2;
        }
    EXPECT_GT(sparkPixels, 10);
    EXPECT_GT(flashPixels, 5);

    // 0.3 s into a lifetime of 0.5 s: the flash has ended but all ten sparks are still alive.
    w.stepSeconds(0.3f);
    f = render().buildFrame();
    ASSERT_EQ(f.items.size(), 10u) << "the flash is over";
    float spread = 0, height = 0;
    for (const DrawItem& i : f.items) {
        // Column 3 of the matrix is the position. The burst sits at x = z = 0, so the length
        // without y is how far a spark has flown sideways.
        const Vec3 p{i.world[3]};
        spread += glm::length(Vec3{p.x, 0, p.z});
        height += p.y;
        // The length of column 0 is the item's scale along x, which must have dropped below 0.06.
        EXPECT_LT(glm::length(Vec3(i.world[0])), 0.12f * 0.5f) << "shrinking";
    }
    EXPECT_GT(spread / 10, 0.3f) << "flown out";
    EXPECT_LT(height / 10, 1.0f) << "fallen";

    // 0.6 s in all, past the lifetime: no items are left and the component has stopped by itself.
    w.stepSeconds(0.3f);
    EXPECT_TRUE(render().buildFrame().items.empty());
    EXPECT_FALSE(w.component<ParticleBurst>("Hit").playing());
    w.component<ParticleBurst>("Hit").Play();
    // No step since Play, so the flash and the sparks are there from the moment of the call.
    EXPECT_EQ(render().buildFrame().items.size(), 11u);
    // Its sparks are its own: gameplay's random numbers stay where they would be.
    EXPECT_EQ(w->random().nextU32(), untouched.nextU32());
}

TEST_F(RenderModuleTest, ParticleBurstRefusesValuesThatCannotWork) {
    const std::string ptr = "/objects/0/components/0/fields/";
    const struct {
        const char* fields;
        std::string expected;
    } cases[] = {
        {R"({"count": -1})", ptr + "count: count -1 is not between 0 and 256"},
        {R"({"count": 1000})", ptr + "count: count 1000 is not between 0 and 256"},
        {R"({"lifetime": 0})", ptr + "lifetime: lifetime must be above 0 seconds"},
        {R"({"speed": -2})", ptr + "speed: speed must be 0 or more metres per second"},
        {R"({"size": -1})", ptr + "size: sizes must be 0 or more metres"},
    };
    // All cases load into the fixture's one world, so a refused load must also leave it able to
    // take the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        try {
            w.load(std::string(
                       R"({"objects": [{"name": "B", "components": [{"type": "ParticleBurst", "fields": )") +
                   c.fields + "}]}]}");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const LevelDataError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.expected));
        }
    }
}

}  // namespace
}  // namespace wf
