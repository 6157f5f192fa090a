/*
 * Drives the Renderer directly, without a world: tests fill a FrameDesc and a DrawList by hand,
 * draw them into an offscreen target and probe the pixels read back. The fixture owns the context,
 * the renderer and the target, and shoot is the usual way from a frame to an image. One scene runs
 * on both desktop GL and GL ES; the other tests use desktop GL. They cover the handedness of the
 * camera, texture and UI placement, text layout, the caches of GPU copies and the errors for
 * broken input.
 */
#include "tests/engine/render/RenderTesting.h"

#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <functional>
#include <optional>

namespace wf {
namespace {

using testing::baseFrame;
using testing::isRed;
using testing::Pixel;
using testing::pixelAt;
using testing::redBox;

// At 60 degrees of vertical view, 120 rows put 60 / tan 30°, about 104 pixels, on one unit at
// distance 1. The sizes and offsets expected below follow from this.
constexpr int kShotWidth = 160, kShotHeight = 120;

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { start(GlApi::Desktop); }
    // Builds the three in the order they depend on each other: the renderer needs the context, and
    // the target needs a current GL context. An existing renderer is dropped first, so that it
    // never outlives the context it was made on.
    void start(GlApi api) {
        renderer.reset();
        context = std::make_unique<OffscreenContext>(api);
        renderer = std::make_unique<Renderer>(*context);
        target = std::make_unique<RenderTarget>(kShotWidth, kShotHeight);
    }
    // Draws and reads back in one go. The target is reused, so every frame must cover what the one
    // before left there.
    Image shoot(const FrameDesc& frame, const DrawList& ui = {}) {
        renderer->render(frame, ui, *target);
        return target->readPixels();
    }

    // The declaration order matters: members are destroyed from the last to the first, so the
    // target and the renderer go while their context still exists.
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<RenderTarget> target;
};

// The scene every build must draw: a lit red box, blue clear colour and a white label, on
// desktop GL and on GL ES (the phones' flavour) with the same shaders.
class RendererApiTest : public RendererTest, public ::testing::WithParamInterface<GlApi> {
protected:
    // Replaces the base SetUp instead of calling it, so only the context for the parameter is
    // made.
    void SetUp() override { start(GetParam()); }
};

TEST_P(RendererApiTest, DrawsLitBoxClearColourAndLabel) {
    FrameDesc frame = baseFrame();
    // Turned so that three faces show; each must get its own shade from the light.
    frame.items.push_back(redBox(trs({0, 0, 2.5f}, fromEuler(-25, 35, 0), vec3::one)));
    DrawList ui;
    DrawCommand label;
    label.kind = DrawCommand::Kind::Text;
    label.rect = {4, 4, 120, 24};
    label.text = "Wayfarer";
    label.fontSize = 16;
    label.color = {1, 1, 1, 1};
    ui.commands.push_back(label);
    const Image img = shoot(frame, ui);
    // Separate names, or the second API would overwrite the first one's picture.
    img.savePng(testing::outputPath(GetParam() == GlApi::Es ? "scene_es.png" : "scene.png"));

    // Guards against a context that quietly came up as the other API, which would make the two
    // runs test the same thing.
    EXPECT_EQ(renderer->api(), GetParam()) << renderer->glVersion();
    ASSERT_EQ(img.width, kShotWidth);
    ASSERT_EQ(img.height, kShotHeight);
    const Pixel centre = pixelAt(img, kShotWidth / 2, kShotHeight / 2);
    EXPECT_TRUE(isRed(centre)) << centre.r << "," << centre.g << "," << centre.b;
    // Ambient 0.15 alone gives a red of about 38.
    EXPECT_GT(centre.r, 38 + 30) << "lit, not ambient alone";
    const Pixel corner = pixelAt(img, kShotWidth - 1, kShotHeight - 1);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.g, 0);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.a, 255);

    // Faces are told apart by shade alone: the box's reds span dark (unlit) to bright.
    std::vector<int> shades;
    // Starts below the label, which ends at row 27. Only pixels with no green or blue count, which
    // leaves out edges blended with the background.
    for (int y = 30; y < kShotHeight; ++y)
        for (int x = 0; x < kShotWidth; ++x)
            if (const Pixel p = pixelAt(img, x, y); p.r > 0 && p.g == 0 && p.b == 0) shades.push_back(p.r);
    std::sort(shades.begin(), shades.end());
    ASSERT_GT(shades.size(), 1000u);
    // The 5th, 50th and 95th percentiles, so a few odd pixels can't decide the result. With 1001
    // shades, the fewest that get here, these are entries 50, 500 and 950.
    const int darkest = shades[shades.size() / 20], median = shades[shades.size() / 2],
              brightest = shades[shades.size() * 19 / 20];
    EXPECT_LT(darkest, 60);
    EXPECT_GT(brightest, 200);
    // Gaps on both sides of the median need at least three separate shades; a box lit the same on
    // all faces would give none.
    EXPECT_GT(brightest - median, 20);
    EXPECT_GT(median - darkest, 20);

    // Under the label: white glyph pixels on the blue background, and the background between them.
    int white = 0, blue = 0;
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 124; ++x) {
            const Pixel p = pixelAt(img, x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
            if (p.r == 0 && p.g == 0 && p.b == 255) ++blue;
        }
    // The label's rect holds 120 × 24 = 2880 pixels. Needing many of both colours rules out a
    // missing text as well as a solid block.
    EXPECT_GT(white, 40);
    EXPECT_GT(blue, 1000);
}

// The lambda gives the suffix of the test name, which must be unique and alphanumeric, so that
// each API can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Apis, RendererApiTest, ::testing::Values(GlApi::Desktop, GlApi::Es),
                         [](const auto& info) { return info.param == GlApi::Es ? "Es" : "Desktop"; });

// Where the red box lands on screen, for the left-handed, y-up, z-forward convention.
TEST_F(RendererTest, PlacesObjectsByLeftHandedConvention) {
    // Sides of the picture as seen by a viewer. Nowhere means not one red pixel.
    enum class Where { Centre, Left, Right, Top, Bottom, Nowhere };
    struct Case {
        const char* name;
        Vec3 cameraEuler;
        Mat4 world;
        Where where;
    };
    // Pitch and yaw come first and second in cameraEuler. A box 1.5 to the side at depth 4 lands
    // about 104 × 1.5 / 4 = 39 pixels off centre, well past the limit of 20. In the pitched case 2
    // down over 3.46 ahead is an angle of 30 degrees, exactly along the view.
    const Case cases[] = {
        {"ahead", {0, 0, 0}, trs({0, 0, 4}, kIdentity, vec3::one), Where::Centre},
        {"x is right", {0, 0, 0}, trs({1.5f, 0, 4}, kIdentity, vec3::one), Where::Right},
        {"y is up", {0, 0, 0}, trs({0, 1.2f, 4}, kIdentity, vec3::one), Where::Top},
        {"behind", {0, 0, 0}, trs({0, 0, -4}, kIdentity, vec3::one), Where::Nowhere},
        {"yaw 90 looks along +x", {0, 90, 0}, trs({4, 0, 0}, kIdentity, vec3::one), Where::Centre},
        {"yaw 90 puts +z on the left", {0, 90, 0}, trs({4, 0, 1.5f}, kIdentity, vec3::one), Where::Left},
        {"yaw 90 puts -z on the right", {0, 90, 0}, trs({4, 0, -1.5f}, kIdentity, vec3::one), Where::Right},
        {"yaw 90 leaves +z ahead unseen", {0, 90, 0}, trs({0, 0, 4}, kIdentity, vec3::one), Where::Nowhere},
        {"positive pitch looks down", {30, 0, 0}, trs({0, -2, 3.46f}, kIdentity, vec3::one), Where::Centre},
        {"pitched down, the horizon is high", {30, 0, 0}, trs({0, 0, 4}, kIdentity, vec3::one), Where::Top},
        {"mirrored box still shows its outside",
         {0, 0, 0},
         trs({0, 0, 4}, kIdentity, {-1, 1, 1}),
         Where::Centre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameDesc frame = baseFrame();
        frame.camera.rotation = fromEuler(c.cameraEuler);
        frame.items.push_back(redBox(c.world));
        const Image img = shoot(frame);
        long sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < kShotHeight; ++y)
            for (int x = 0; x < kShotWidth; ++x)
                if (isRed(pixelAt(img, x, y))) sumX += x, sumY += y, ++count;
        // Has to leave before the mean below, which would divide by a count of 0.
        if (c.where == Where::Nowhere) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_GT(count, 50);
        // Offset of the red pixels' mean from the middle of the picture. Rows count downwards, so
        // Top is a negative cy.
        const float cx = float(sumX) / count - kShotWidth / 2.0f,
                    cy = float(sumY) / count - kShotHeight / 2.0f;
        switch (c.where) {
            case Where::Centre:
                EXPECT_LT(std::abs(cx), 3);
                EXPECT_LT(std::abs(cy), 3);
                break;
            case Where::Left:
                EXPECT_LT(cx, -20);
                break;
            case Where::Right:
                EXPECT_GT(cx, 20);
                break;
            case Where::Top:
                EXPECT_LT(cy, -20);
                break;
            case Where::Bottom:
                EXPECT_GT(cy, 20);
                break;
            // Not reached, as the loop has already moved on; it keeps the switch complete.
            case Where::Nowhere:
                break;
        }
        if (c.where == Where::Centre) {
            // The mirrored case would show the box's inside (culled fronts) as a hole here.
            EXPECT_TRUE(isRed(pixelAt(img, kShotWidth / 2, kShotHeight / 2)));
        }
    }
}

// 2 × 2 image: red, green on the top row; blue, yellow below.
std::shared_ptr<const Image> quadrants(const std::string& path = {}) {
    // Without a path the renderer can only know the image by its object; with one, separate images
    // of the same path share a GPU copy. The caching test uses both forms.
    auto img = std::make_shared<Image>();
    img->width = img->height = 2;
    img->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    img->path = path;
    return img;
}

// The front face, lit head on without ambient, shows the texture exactly and upright.
TEST_F(RendererTest, TexturesBoxFacesUpright) {
    FrameDesc frame = baseFrame();
    // The light shines straight at the front face at full strength with no ambient, so shading
    // multiplies the texture by 1 and its colours can be compared directly.
    frame.light.direction = vec3::forward;
    frame.light.intensity = 1;
    frame.ambient = {0, 0, 0, 1};
    DrawItem item = redBox(trs({0, 0, 2}, kIdentity, vec3::one));  // front face 69 px tall
    item.material.color = {1, 1, 1, 1};
    item.material.texture = quadrants();
    frame.items.push_back(item);
    const Image img = shoot(frame);
    img.savePng(testing::outputPath("texture.png"));
    struct Probe {
        int x, y;
        Pixel expected;
    };
    // The front face is at distance 1.5, so it is 104 / 1.5 = 69 pixels tall and each of the two
    // texels about 35. Probes 17 pixels from the middle hit the texel centres, where blending with
    // the neighbours is least.
    const int l = kShotWidth / 2 - 17, r = kShotWidth / 2 + 17, t = kShotHeight / 2 - 17,
              b = kShotHeight / 2 + 17;
    for (const Probe& probe : {Probe{l, t, {255, 0, 0, 255}}, Probe{r, t, {0, 255, 0, 255}},
                               Probe{l, b, {0, 0, 255, 255}}, Probe{r, b, {255, 255, 0, 255}}}) {
        const Pixel p = pixelAt(img, probe.x, probe.y);
        SCOPED_TRACE(::testing::Message() << "at " << probe.x << "," << probe.y);
        EXPECT_NEAR(p.r, probe.expected.r, 12);
        EXPECT_NEAR(p.g, probe.expected.g, 12);
        EXPECT_NEAR(p.b, probe.expected.b, 12);
    }
}

TEST_F(RendererTest, DrawsUiRectsAndImagesInOrderWithUvAndTint) {
    DrawList ui;
    DrawCommand rect;
    rect.kind = DrawCommand::Kind::Rect;
    rect.rect = {0, 0, 80, 60};
    rect.color = {1, 1, 1, 1};
    ui.commands.push_back(rect);
    DrawCommand covering = rect;  // painted later, so it wins where they overlap
    covering.rect = {40, 0, 40, 60};
    covering.color = {0, 0, 0, 1};
    ui.commands.push_back(covering);
    DrawCommand image;
    image.kind = DrawCommand::Kind::Image;
    image.image = quadrants();
    // Uv is x, y, width and height with y counted from the top, so this is the right half of the
    // upper row.
    image.uv = {0.5f, 0, 0.5f, 0.5f};  // the top-right texel: green
    image.rect = {80, 60, 80, 60};
    image.color = {1, 1, 1, 0.5f};
    ui.commands.push_back(image);
    DrawCommand noImage = image;
    // An Image command without an image must still draw: its rect is filled with the plain colour.
    noImage.image = nullptr;
    noImage.rect = {0, 60, 80, 60};
    noImage.color = {1, 0, 0, 1};
    ui.commands.push_back(noImage);

    const Image img = shoot(baseFrame(), ui);
    img.savePng(testing::outputPath("ui.png"));
    // One probe inside each region: the part of the white rect left uncovered, the black one over
    // it, the half-transparent image, the command without an image, and the top-right quarter
    // where nothing was drawn.
    const Pixel white = pixelAt(img, 20, 30), black = pixelAt(img, 60, 30), tinted = pixelAt(img, 120, 90),
                red = pixelAt(img, 40, 90), clear = pixelAt(img, 120, 30);
    EXPECT_EQ(white.r + white.g + white.b, 3 * 255);
    EXPECT_EQ(black.r + black.g + black.b, 0);
    EXPECT_NEAR(tinted.r, 0, 2);
    // Tint alpha 0.5 mixes (0, 255, 0) over (0, 0, 255) into about (0, 128, 128).
    EXPECT_NEAR(tinted.g, 128, 3);  // half green over blue
    EXPECT_NEAR(tinted.b, 128, 3);
    EXPECT_EQ(tinted.a, 255) << "blending keeps an opaque frame opaque";
    EXPECT_EQ(red.r, 255);
    EXPECT_EQ(red.b, 0);
    EXPECT_EQ(clear.b, 255);
}

// Bounding box of pixels brighter than the blue background's red and green channels.
std::optional<Rect> inkBounds(const Image& img) {
    // Starts as an inside-out box that the first bright pixel turns into a real one. If x1 is
    // still -1 at the end there was no such pixel, and the result is empty.
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (const Pixel p = pixelAt(img, x, y); p.r > 100 && p.g > 100) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    // Both ends are inclusive, hence the + 1: ink in columns 10 to 12 is 3 wide.
    return Rect{float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

TEST_F(RendererTest, AlignsTextByAllNineAnchors) {
    const Rect box{10, 10, 140, 100};
    for (int a = 0; a < 9; ++a) {
        SCOPED_TRACE(::testing::Message() << "anchor " << a);
        DrawList ui;
        DrawCommand text;
        text.kind = DrawCommand::Kind::Text;
        text.rect = box;
        text.text = "Hi";
        text.fontSize = 20;
        text.alignment = static_cast<TextAnchor>(a);
        ui.commands.push_back(text);
        const auto ink = inkBounds(shoot(baseFrame(), ui));
        ASSERT_TRUE(ink);
        const float cx = ink->x + ink->width / 2, cy = ink->y + ink->height / 2;
        // Anchors count row by row from the top-left: 5 is column 2, row 1, the middle of the
        // right side.
        const int column = a % 3, row = a / 3;
        // For this box the expected centres are x 24, 80 or 136 and, below, y 20, 60 or 100. The
        // tolerances are smaller than the gaps between them, so a wrong anchor can't pass.
        EXPECT_NEAR(cx, box.x + box.width * (column == 0 ? 0.1f : column == 1 ? 0.5f : 0.9f), 10);
        EXPECT_NEAR(cy, box.y + box.height * (row == 0 ? 0.1f : row == 1 ? 0.5f : 0.9f), 8);
        // The centre alone could be right while the ink hangs over an edge, so all four sides are
        // checked too.
        EXPECT_GE(ink->x, box.x);
        EXPECT_LE(ink->x + ink->width, box.x + box.width);
        EXPECT_GE(ink->y, box.y);
        EXPECT_LE(ink->y + ink->height, box.y + box.height);
    }
}

TEST_F(RendererTest, WrapsTextInsideItsRect) {
    DrawCommand text;
    text.kind = DrawCommand::Kind::Text;
    text.rect = {20, 5, 70, 110};
    text.text = "the quick brown fox jumps over the lazy dog";
    text.fontSize = 14;
    text.wordWrap = true;
    DrawList wrapped;
    wrapped.commands.push_back(text);
    const Image img = shoot(baseFrame(), wrapped);
    img.savePng(testing::outputPath("wrap.png"));
    const auto ink = inkBounds(img);
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->x, 20);
    EXPECT_LE(ink->x + ink->width, 90);
    // Layout asks measureText for the height, so it must break the lines as drawing does: at the
    // same size and width, the drawn ink may differ from it by at most one line height.
    const Vec2 size = renderer->measureText(text.text, 14, 70);
    EXPECT_GE(size.y, 4.0f * renderer->font().lineHeight(14));
    EXPECT_NEAR(ink->height, size.y, renderer->font().lineHeight(14));

    text.wordWrap = false;
    DrawList oneLine;
    oneLine.commands.push_back(text);
    const auto wide = inkBounds(shoot(baseFrame(), oneLine));
    ASSERT_TRUE(wide);
    EXPECT_GT(wide->x + wide->width, 90) << "without wrapping the line runs past the rect";
    // Just one line of ink, so the text did run on instead of being wrapped at the rect.
    EXPECT_LT(wide->height, renderer->font().lineHeight(14) + 1);
}

TEST_F(RendererTest, CachesGpuCopiesByPathOrByLiveObject) {
    FrameDesc frame = baseFrame();
    frame.items.push_back(redBox(trs({0, 0, 4}, kIdentity, vec3::one)));
    frame.items.push_back(redBox(trs({1, 0, 4}, kIdentity, vec3::one)));  // same mesh object
    // A different object with the same path as the shared box, so it must not add a copy.
    auto samePath = std::make_shared<const MeshData>(MeshData::primitive("box"));
    frame.items.push_back(redBox(trs({-1, 0, 4}, kIdentity, vec3::one)));
    frame.items.back().mesh = samePath;
    auto unnamed = std::make_shared<MeshData>(MeshData::primitive("sphere"));
    // Without a path the sphere can only be cached for as long as its object lives.
    unnamed->path.clear();
    frame.items.push_back(redBox(trs({0, 1, 4}, kIdentity, vec3::one)));
    frame.items.back().mesh = unnamed;
    frame.items.back().material.texture = quadrants();
    frame.items.front().material.texture = quadrants("tex/a.png");
    // A second image object with the path already used by the first item.
    frame.items[1].material.texture = quadrants("tex/a.png");
    shoot(frame);
    EXPECT_EQ(renderer->cachedMeshes(), 2u);    // the box by path, the sphere by object
    EXPECT_EQ(renderer->cachedTextures(), 2u);  // "tex/a.png" once, the unnamed image by object

    // Once the unnamed assets are gone, their copies go too; a new object is uploaded afresh.
    frame.items.pop_back();
    // The popped item held the sphere and the unnamed image, and this is the last other reference
    // to the sphere. Both have to go before the objects die.
    unnamed.reset();
    // The counts are read after another frame, which gives the renderer the chance to drop copies
    // whose objects are gone.
    shoot(frame);
    EXPECT_EQ(renderer->cachedMeshes(), 1u);
    EXPECT_EQ(renderer->cachedTextures(), 1u);
    renderer->clearCaches();
    EXPECT_EQ(renderer->cachedMeshes(), 0u);
    // The box is textured here, so its centre need not be red; it is enough that the blue
    // background doesn't show.
    EXPECT_NE(pixelAt(shoot(frame), kShotWidth / 2, kShotHeight / 2).b, 255)
        << "uploaded again after clearing";
}

TEST_F(RendererTest, RefusesBrokenInputWithClearErrorsAndKeepsWorking) {
    struct Case {
        const char* name;
        // Spoils a frame that already holds one good box, which is why the lambdas can use
        // items.back().
        std::function<void(FrameDesc&, DrawList&)> breakIt;
        const char* message;
    };
    const Case cases[] = {
        {"index past the vertices",
         [](FrameDesc& f, DrawList&) {
             auto m = std::make_shared<MeshData>(MeshData::primitive("box"));
             m->path = "meshes/broken.gltf";
             // The box has only 24 vertices. The new path matters as well, since under the box's
             // own path the renderer could use the copy it already has.
             m->indices[5] = 999;
             f.items.back().mesh = m;
         },
         "meshes/broken.gltf: index 5 is 999"},
        {"normals do not match positions",
         [](FrameDesc& f, DrawList&) {
             auto m = std::make_shared<MeshData>(MeshData::primitive("box"));
             m->path.clear();  // by path it would be the box already uploaded
             m->normals.pop_back();
             f.items.back().mesh = m;
         },
         "23 normals for 24 positions"},
        {"image without pixels",
         [](FrameDesc&, DrawList& ui) {
             auto img = std::make_shared<Image>();
             // 4 × 4 pixels need 64 bytes, but rgba stays empty.
             img->width = 4, img->height = 4, img->path = "ui/empty.png";
             DrawCommand c;
             c.kind = DrawCommand::Kind::Image;
             c.image = img;
             c.rect = {0, 0, 10, 10};
             ui.commands.push_back(c);
         },
         "ui/empty.png: 4x4 image with 0 bytes"},
        {"near clip at zero", [](FrameDesc& f, DrawList&) { f.camera.nearClip = 0; }, "near clip 0"},
        {"far before near", [](FrameDesc& f, DrawList&) { f.camera.farClip = 0.1f; }, "far clip 0.1"},
        {"flat field of view", [](FrameDesc& f, DrawList&) { f.camera.fieldOfView = 180; },
         "field of view 180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameDesc frame = baseFrame();
        frame.items.push_back(redBox(trs({0, 0, 4}, kIdentity, vec3::one)));
        DrawList ui;
        c.breakIt(frame, ui);
        try {
            renderer->render(frame, ui, *target);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
        // The same renderer must draw a normal frame right after the error, so a refused frame may
        // not leave half-made state behind.
        FrameDesc good = baseFrame();
        good.items.push_back(redBox(trs({0, 0, 4}, kIdentity, vec3::one)));
        EXPECT_TRUE(isRed(pixelAt(shoot(good), kShotWidth / 2, kShotHeight / 2)));
    }
}

}  // namespace
}  // namespace wf
