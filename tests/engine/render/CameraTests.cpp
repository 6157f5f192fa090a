/*
 * Loads small JSON scenes into a TestWorld and checks which camera is the main one, how screen
 * points turn into rays and back, and which light reaches the frame description. The selection
 * tests change tags, enabled flags and active flags on a loaded scene and ask again after each
 * change, so an answer remembered from before would fail. The ray tests use cameras with known
 * poses, whose results can be worked out by hand. The light test goes through
 * RenderModule::buildFrame and needs no drawing.
 */
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderModule.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// The tagged camera is neither first nor last, so picking it cannot be explained by its place in
// the list.
constexpr const char* kCameras = R"({"objects": [
  {"name": "First", "components": [{"type": "Camera"}]},
  {"name": "Tagged", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Third", "components": [{"type": "Camera"}]}
]})";

std::string mainName(TestWorld& w) {
    Camera* c = Camera::main(w.world());
    return c ? c->gameObject().name() : "none";
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCameraElseTheFirstEnabledOne) {
    TestWorld w;
    w.load(kCameras);
    EXPECT_EQ(mainName(w), "Tagged");

    w.component<Camera>("Tagged").setEnabled(false);
    EXPECT_EQ(mainName(w), "First") << "tagged camera disabled";
    w.component<Camera>("Tagged").setEnabled(true);
    w.object("Tagged").setActive(false);
    EXPECT_EQ(mainName(w), "First") << "tagged object switched off";
    w.object("Tagged").setActive(true);
    EXPECT_EQ(mainName(w), "Tagged");

    // First still comes earlier in the scene, so getting Third shows that the tag outranks the
    // order.
    w.object("Tagged").setTag("Untagged");
    w.object("Third").setTag("MainCamera");
    EXPECT_EQ(mainName(w), "Third") << "the tag is read when asked";

    for (const char* name : {"First", "Tagged", "Third"}) w.object(name).setActive(false);
    EXPECT_EQ(mainName(w), "none");
}

TEST(Camera, ScreenPointsHaveTheirOriginAtTheBottomLeft) {
    TestWorld w;  // 1280 × 720
    w.load(R"({"objects": [{"name": "Cam", "position": [0, 1, -10], "components": [{"type": "Camera"}]}]})");
    const Camera& cam = w.component<Camera>("Cam");
    EXPECT_EQ(cam.screenSize(), Vec2(1280, 720));

    const Camera::Ray centre = cam.screenPointToRay({640, 360});
    EXPECT_NEAR(glm::length(centre.direction - Vec3(0, 0, 1)), 0, 1e-5);
    EXPECT_NEAR(glm::length(centre.origin - Vec3(0, 1, -10 + 0.3f)), 0, 1e-5) << "starts on the near plane";

    // The top edge's centre is half the vertical field of view above the view direction.
    const Camera::Ray top = cam.screenPointToRay({640, 720});
    // The arctangent of y over z is the ray's angle above the horizontal. It is 30 because the
    // camera's default vertical field of view is 60 degrees.
    EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 30, 1e-3);
    const Camera::Ray bottomLeft = cam.screenPointToRay({0, 0});
    EXPECT_LT(bottomLeft.direction.x, 0);
    EXPECT_LT(bottomLeft.direction.y, 0);
    EXPECT_NEAR(glm::length(bottomLeft.direction), 1, 1e-5);
}

TEST(Camera, RaysFollowTheCameraPoseAndTheScreenSize) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Cam", "position": [3, 4, 5], "rotation": [30, 90, 0],
                           "components": [{"type": "Camera", "fields": {"fieldOfView": 40}}]}]})");
    const Camera& cam = w.component<Camera>("Cam");
    // Yaw 90 looks along +x; positive pitch looks down.
    const Camera::Ray centre = cam.screenPointToRay({640, 360});
    // With yaw 90 and pitch 30 the view direction is (cos 30°, −sin 30°, 0), about (0.87, −0.5,
    // 0). The bounds leave some room around that.
    EXPECT_GT(centre.direction.x, 0.8f);
    EXPECT_LT(centre.direction.y, -0.4f);
    // A round trip: go 25 m along the ray of a pixel, project that point and expect the same
    // pixel. The portrait size differs from the world's own screen, so the passed size must be
    // used in both directions.
    for (const Vec2 screen : {Vec2{1280, 720}, Vec2{300, 600}}) {
        for (const Vec2 p : {Vec2{0, 0}, Vec2{100, 50}, Vec2{screen.x, screen.y}}) {
            const Vec3 point = cam.screenPointToRay(p, screen).getPoint(25);
            const Vec3 back = cam.worldToScreenPoint(point, screen);
            EXPECT_NEAR(back.x, p.x, 1e-2);
            EXPECT_NEAR(back.y, p.y, 1e-2);
            // The z value is not the 25 m travelled: towards the corners a ray leans away from the
            // view direction, so its depth is smaller.
            EXPECT_NEAR(back.z, glm::dot(point - cam.transform().position(), cam.transform().forward()), 1e-3)
                << "depth along the view direction";
        }
    }
    // The point is 3 m behind the camera along x, so its depth is about −3 × 0.87 = −2.6.
    EXPECT_LT(cam.worldToScreenPoint({0, 4, 5}).z, 0) << "behind the camera";
}

TEST(Light, TheFirstEnabledDirectionalLightLightsTheScene) {
    TestWorld w;
    // Odd comes before Sun and is enabled, so the Sun is found only if lights of another type are
    // passed over.
    w.load(R"({"objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Odd", "components": [{"type": "Light", "fields": {"type": 2}}]},
      {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "fields": {"intensity": 0.5, "color": "#ff8000", "ambient": [0.1, 0.2, 0.3, 1]}}]}
    ]})");
    RenderModule& render = w->module<RenderModule>();
    FrameDesc f = render.buildFrame();
    EXPECT_NEAR(glm::length(f.light.direction - Vec3(0, -1, 0)), 0, 1e-5)
        << "the Sun's forward: straight down";
    EXPECT_FLOAT_EQ(f.light.intensity, 0.5f);
    // Hex 80 is 128, hence 128/255 for green. Alpha is not given in the string and comes out as 1.
    EXPECT_EQ(f.light.color, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(f.ambient, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(w.logCount("Light on 'Odd': only directional lights are drawn"), 1);

    // Odd is still active at this point, and it must not step in as a substitute for the Sun.
    w.object("Sun").setActive(false);
    EXPECT_FLOAT_EQ(render.buildFrame().light.intensity, 0) << "ambient light alone";
}

}  // namespace
}  // namespace wf
