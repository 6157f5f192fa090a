// The look of a frame beyond plain lighting: the sun's shadows, the sky, fog, rims, textures at
// their size in metres and unlit items, on desktop GL and on GL ES with the same shaders.
#include "tests/engine/render/RenderTesting.h"

#include <gmock/gmock.h>

namespace wf {
namespace {

using testing::Pixel;
using testing::pixelAt;

// The render target, the projection in floorAt and the fixed pixel offsets in the tests all depend
// on this size, so changing it means working those offsets out again.
constexpr int kLookWidth = 160, kLookHeight = 120;

// The static meshes are built once and shared by all items of a shape. A name other than "box" or
// "plane" gives the sphere, without an error.
std::shared_ptr<const MeshData> lookMesh(const char* name) {
    static const auto box = std::make_shared<const MeshData>(MeshData::primitive("box"));
    static const auto plane = std::make_shared<const MeshData>(MeshData::primitive("plane"));
    static const auto sphere = std::make_shared<const MeshData>(MeshData::primitive("sphere"));
    const std::string n = name;
    return n == "box" ? box : n == "plane" ? plane : sphere;
}

DrawItem lookItem(const char* meshName, const Mat4& world, Color color) {
    DrawItem i;
    i.mesh = lookMesh(meshName);
    i.world = world;
    i.material.color = color;
    return i;
}

// The sum of the channels, from 0 to 765, so a tolerance of 6 allows about 2 per channel.
int lookBrightness(Pixel p) {
    return p.r + p.g + p.b;
}

class LookTest : public ::testing::TestWithParam<GlApi> {
protected:
    // The context comes first because the renderer and the target create their GL objects in it.
    void SetUp() override {
        context = std::make_unique<OffscreenContext>(GetParam());
        renderer = std::make_unique<Renderer>(*context);
        target = std::make_unique<RenderTarget>(kLookWidth, kLookHeight);
    }
    // The same target is drawn into every time, but the pixels are returned as a separate Image,
    // so earlier shots can still be compared with later ones.
    Image shoot(const FrameDesc& frame) {
        renderer->render(frame, {}, *target);
        return target->readPixels();
    }

    // Looking down at a grey floor 3 m below, with a box hovering over its middle and the sun
    // straight above.
    FrameDesc floorScene() {
        // From (0, 3, −3) a pitch of 45 degrees looks straight at the origin. The plane is 10 m
        // wide, so scale 2 makes a 20 m floor. The box spans 0.8 to 1.6 in x and z, and its
        // underside is 0.6 m up.
        FrameDesc f = testing::baseFrame();
        f.camera.position = {0, 3, -3};
        f.camera.rotation = fromEuler(45, 0, 0);
        f.light.direction = {0, -1, 0};
        f.light.intensity = 0.8f;
        f.ambient = {0.2f, 0.2f, 0.2f, 1};
        f.items.push_back(lookItem("plane", trs({0, 0, 0}, kIdentity, {2, 1, 2}), {0.8f, 0.8f, 0.8f, 1}));
        f.items.push_back(lookItem("box", trs({1.2f, 1, 1.2f}, kIdentity, Vec3(0.8f)), {1, 0, 0, 1}));
        return f;
    }
    // The floor's screen pixel under a world point of it.
    Pixel floorAt(const Image& img, const FrameDesc& f, Vec3 point) {
        // Repeats the camera's left-handed view and projection on the CPU to find where a world
        // point lands. Only x and y are used afterwards.
        const Mat4 view =
            glm::lookAtLH(f.camera.position, f.camera.position + f.camera.rotation * vec3::forward,
                          f.camera.rotation * vec3::up);
        const Mat4 proj =
            glm::perspectiveLH_NO(glm::radians(f.camera.fieldOfView), float(kLookWidth) / kLookHeight,
                                  f.camera.nearClip, f.camera.farClip);
        const Vec4 clip = proj * view * Vec4(point, 1);
        // Dividing by w gives −1 to 1, which is scaled to pixels. The y axis is turned over
        // because image rows count from the top. The middle of the view, (0, 0), becomes pixel
        // (80, 60).
        const int x = int((clip.x / clip.w + 1) * 0.5f * kLookWidth),
                  y = int((1 - clip.y / clip.w) * 0.5f * kLookHeight);
        // A point outside the view reads the nearest edge pixel instead of going past the image,
        // so a badly chosen point gives a wrong colour and not an error.
        return pixelAt(img, std::clamp(x, 0, kLookWidth - 1), std::clamp(y, 0, kLookHeight - 1));
    }

    // Members are destroyed in reverse order, so the context outlives the renderer and the target,
    // which need it to release their GL objects.
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RenderTarget> target;
};

TEST_P(LookTest, TheSunCastsShadowsOfTheirStrengthOnlyUnderCasters) {
    FrameDesc frame = floorScene();
    // The camera can see the floor below the box: its line of sight to that point is at z 0.36
    // when it comes down to the underside's height of 0.6, and the box begins only at z 0.8.
    const Vec3 under{1.2f, 0, 1.2f}, open{-1.2f, 0, 0.2f};
    const Image none = shoot(frame);
    frame.light.shadowStrength = 1;
    const Image full = shoot(frame);
    frame.light.shadowStrength = 0.5f;
    const Image half = shoot(frame);
    full.savePng(testing::outputPath(GetParam() == GlApi::Es ? "shadow_es.png" : "shadow.png"));

    // Without shadows the floor under the box is lit like the rest; with them it gets ambient
    // alone (0.8 × 0.2 → 41), or halfway.
    EXPECT_NEAR(lookBrightness(floorAt(none, frame, under)), lookBrightness(floorAt(none, frame, open)), 6);
    EXPECT_NEAR(floorAt(full, frame, under).r, 41, 6);
    // Half strength should land midway between full shadow and the unshadowed floor, so the
    // expected value is built from the measured one.
    EXPECT_NEAR(floorAt(half, frame, under).r, (41 + floorAt(none, frame, under).r) / 2, 8);
    for (const Image* img : {&full, &half})
        EXPECT_NEAR(lookBrightness(floorAt(*img, frame, open)), lookBrightness(floorAt(none, frame, open)), 6)
            << "open floor stays lit";

    // A shadow may take away only the sun's share. With no sunlight left, full strength must not
    // darken the ambient light.
    frame.light.intensity = 0;  // no sun, no shadow
    frame.light.shadowStrength = 1;
    const Image dark = shoot(frame);
    EXPECT_NEAR(lookBrightness(floorAt(dark, frame, under)), lookBrightness(floorAt(dark, frame, open)), 6);
}

TEST_P(LookTest, SkyBlendsFromTheHorizonUpAndFogFadesDistantSurfacesIntoIt) {
    FrameDesc frame = testing::baseFrame();
    frame.camera.clearColor = {0.8f, 0.9f, 1, 1};
    frame.camera.skyTop = Color{0.1f, 0.3f, 0.8f, 1};
    frame.camera.fieldOfView = 90;
    frame.camera.fogStart = 5;
    frame.camera.fogEnd = 30;
    // For a camera at the origin looking along +z, this box's front is 2.5 m away, nearer than
    // fogStart, and covers 24 to 48 pixels left of the centre. The other box's front is 36 m away,
    // past fogEnd, and covers about 27 to 40 pixels right of it. The offsets −34 and +30 below hit
    // these two faces.
    frame.items.push_back(lookItem("box", trs({-1.5f, 0, 3}, kIdentity, vec3::one), {1, 0, 0, 1}));
    frame.items.push_back(lookItem("box", trs({20, 0, 40}, kIdentity, Vec3(8)), {1, 0, 0, 1}));
    const Image img = shoot(frame);
    img.savePng(testing::outputPath(GetParam() == GlApi::Es ? "sky_es.png" : "sky.png"));

    // Column 2 is clear of both boxes. Rows count from the top, so the horizon sample is just
    // below the middle, where the clear colour's red gives 0.8 × 255 = 204.
    const Pixel top = pixelAt(img, 2, 0), horizon = pixelAt(img, 2, kLookHeight / 2 + 1);
    EXPECT_NEAR(horizon.r, 204, 8);
    EXPECT_NEAR(horizon.b, 255, 4);
    EXPECT_LT(top.r, 100) << "deeper overhead";
    // Full skyTop red is 0.1 × 255, about 26. The top row looks only about 45 degrees up, so the
    // blend has not got that far yet.
    EXPECT_GT(top.r, 26);
    const Pixel near = pixelAt(img, kLookWidth / 2 - 34, kLookHeight / 2);
    EXPECT_TRUE(testing::isRed(near)) << "no fog before fogStart";
    const Pixel far = pixelAt(img, kLookWidth / 2 + 30, kLookHeight / 2);
    EXPECT_FALSE(testing::isRed(far)) << "fogged beyond fogEnd";
    // Fully fogged, the red box takes on the clear colour, whose green is 0.9 × 255, about 230.
    EXPECT_NEAR(far.g, 230, 8);

    // Clearing fogEnd alone turns the fog off, although fogStart is still 5.
    frame.camera.skyTop.reset();
    frame.camera.fogEnd = 0;
    const Image plain = shoot(frame);
    const Pixel flat = pixelAt(plain, 2, 0);
    EXPECT_EQ(flat.r, 204) << "no skyTop: the flat clear colour";
    EXPECT_TRUE(testing::isRed(pixelAt(plain, kLookWidth / 2 + 30, kLookHeight / 2))) << "fogEnd 0: no fog";
}

TEST_P(LookTest, RimLightsOutlinesAndUnlitItemsShowTheirColour) {
    FrameDesc frame = testing::baseFrame();
    frame.camera.clearColor = {0, 0, 0, 1};
    // With no sun and a black background, whatever brightness is added to the even ambient light
    // must come from the rim.
    frame.light.intensity = 0;
    frame.ambient = {0.5f, 0.5f, 0.5f, 1};
    DrawItem ball = lookItem("sphere", trs({0, 0, 3}, kIdentity, vec3::one), {0.5f, 0.5f, 0.5f, 1});
    frame.items.push_back(ball);
    const Image plain = shoot(frame);
    // The frame holds its own copy of the ball, so changes have to go through frame.items.
    frame.items[0].material.rim = 1;
    const Image rimmed = shoot(frame);
    // The radius is about 17 pixels, so an offset of 16 is just inside the outline, where the
    // surface turns away from the camera.
    const int centre = kLookWidth / 2, edge = kLookWidth / 2 + 16;  // the ball is about 34 px across
    EXPECT_NEAR(lookBrightness(pixelAt(rimmed, centre, kLookHeight / 2)),
                lookBrightness(pixelAt(plain, centre, kLookHeight / 2)), 6)
        << "facing the camera: no rim";
    EXPECT_GT(lookBrightness(pixelAt(rimmed, edge, kLookHeight / 2)),
              lookBrightness(pixelAt(plain, edge, kLookHeight / 2)) + 30);

    frame.items[0].material.rim = 0;
    frame.items[0].material.unlit = true;
    frame.items[0].material.color = {1, 0.5f, 0, 1};
    // Lit by the ambient light of 0.5 alone, red would be about 128. Getting 255 shows that
    // lighting is left out.
    const Pixel unlit = pixelAt(shoot(frame), edge, kLookHeight / 2);
    EXPECT_NEAR(unlit.r, 255, 2);
    EXPECT_NEAR(unlit.g, 128, 2);
}

TEST_P(LookTest, TilingRepeatsTheTextureEveryThatManyMetresOfTheObject) {
    // Black and white halves: the count of changes across the screen counts the repeats.
    auto stripes = std::make_shared<Image>();
    stripes->width = 2;
    stripes->height = 1;
    stripes->rgba = {0, 0, 0, 255, 255, 255, 255, 255};
    FrameDesc frame = testing::baseFrame();
    // The light shines along the view onto the wall's front and there is no ambient light, which
    // keeps the two halves well on either side of the threshold of 128.
    frame.light.direction = vec3::forward;
    frame.light.intensity = 1;
    frame.ambient = {0, 0, 0, 1};
    // An 8 m wide wall 5 m ahead fills the view's width (about 7.7 m there).
    DrawItem wall = lookItem("box", trs({0, 0, 5}, kIdentity, {8, 4, 0.1f}), {1, 1, 1, 1});
    wall.material.texture = stripes;
    // Each call starts from a fresh copy of the wall and counts the black-to-white and
    // white-to-black steps along the middle row.
    auto changes = [&](float tiling) {
        frame.items = {wall};
        frame.items[0].material.tiling = tiling;
        const Image img = shoot(frame);
        int n = 0;
        for (int x = 1; x < kLookWidth; ++x)
            n += (pixelAt(img, x, kLookHeight / 2).r > 128) != (pixelAt(img, x - 1, kLookHeight / 2).r > 128);
        return n;
    };
    EXPECT_LE(changes(0), 1) << "mesh uvs: one repeat over the whole face";
    // About 7.7 m are visible, and two changes per metre give 15.4.
    EXPECT_NEAR(changes(1), 15, 2) << "a repeat (two changes) per metre";
    // A repeat now takes 2 m, so there is one change per metre, about 7.7 in all.
    EXPECT_NEAR(changes(2), 7, 2);
}

// The lambda names the runs Desktop and Es, so that a failure tells which API it came from.
INSTANTIATE_TEST_SUITE_P(Apis, LookTest, ::testing::Values(GlApi::Desktop, GlApi::Es),
                         [](const auto& info) { return info.param == GlApi::Es ? "Es" : "Desktop"; });

}  // namespace
}  // namespace wf
