#include "engine/render/Window.h"
#include "tests/engine/render/RenderTesting.h"

#include <cstdlib>

namespace wf {
namespace {

TEST(OffscreenContext, WithoutADriverFailsWithAClearErrorNotACrash) {
    // A fresh process, so that EGL reads the (empty) vendor list before anything else loads it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
            try {
                OffscreenContext context;
            } catch (const std::runtime_error& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::exit(0);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0),
        "cannot create an offscreen OpenGL context: EGL has no surfaceless platform");
}

TEST(Window, RendersAndTakesAScreenshotOfItsFramebuffer) {
    // No display on build machines: SDL's offscreen video driver still gives a real GL context.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowSettings settings;
    settings.width = 96;
    settings.height = 64;
    Window window(settings);
    EXPECT_EQ(window.pixelWidth(), 96);
    EXPECT_EQ(window.pixelHeight(), 64);
    Renderer renderer(window);
    FrameDesc frame = testing::baseFrame();
    frame.items.push_back(testing::redBox(trs({0, 0, 3}, kIdentity, vec3::one)));
    renderer.render(frame, {});
    const Image shot = renderer.screenshot();
    window.swap();
    ASSERT_EQ(shot.width, 96);
    EXPECT_TRUE(testing::isRed(testing::pixelAt(shot, 48, 32)));
    const auto corner = testing::pixelAt(shot, 0, 0);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.r, 0);

    // An offscreen context has no framebuffer of its own to draw into.
    OffscreenContext offscreen;
    Renderer headless(offscreen);
    EXPECT_THROW(headless.render(frame, {}), std::logic_error);
}

}  // namespace
}  // namespace wf
