/*
 * Checks where a GUITexture lies on the screen, which points hit it and when it is drawn. Both
 * tests load the same two-texture scene; the first queries the component directly, the second
 * steps a frame and reads the draw list. Hit tests count y up from the bottom of the screen, while
 * draw commands count it down from the top.
 */
#include "engine/ui/GUITexture.h"

#include "tests/engine/ui/PointerScript.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// 1280 x 720 screen; the object at x 0.5 of the screen moves the inset right by 640.
const char* kTextureScene = R"({"objects": [
  {"name": "Fire", "position": [0.5, 0, 2], "components": [
     {"type": "GUITexture", "fields": {"pixelInset": [10, 20, 100, 50], "color": [1, 0, 0, 1]}}]},
  {"name": "Back", "position": [0, 0, 1], "components": [
     {"type": "GUITexture", "fields": {"pixelInset": [0, 0, 1280, 720]}}]}]})";

TEST(GUITexture, HitTestsScreenPointsWithTheOriginBottomLeft) {
    TestWorld w;
    w.load(kTextureScene);
    const GUITexture& fire = w.component<GUITexture>("Fire");
    // x is 0.5 * 1280 + 10 = 650.
    EXPECT_EQ(fire.screenRectBottomLeft(), (Rect{650, 20, 100, 50}));
    // The same rectangle measured from the top: 720 - 20 - 50 = 650.
    EXPECT_EQ(fire.screenRect(), (Rect{650, 650, 100, 50}));
    // The left and bottom edges belong to the rectangle, the right and top edges do not: x 650
    // hits, but 750 = 650 + 100 misses, as does y 70 = 20 + 50.
    const std::pair<Vec2, bool> points[] = {
        {{650, 20}, true},  {{749.9f, 69.9f}, true}, {{700, 45}, true},     {{750, 45}, false},
        {{700, 70}, false}, {{649, 45}, false},      {{700, 19.5f}, false},
    };
    for (const auto& [p, hit] : points) EXPECT_EQ(fire.hitTest(p), hit) << p.x << ", " << p.y;

    w.component<GUITexture>("Fire").setEnabled(false);
    EXPECT_FALSE(fire.hitTest({700, 45})) << "switched off";
}

TEST(GUITexture, DrawsBeforeCanvasesInDepthOrder) {
    TestWorld w;
    w.load(kTextureScene);
    w.step();
    const auto& cmds = uiOf(w.world()).drawList().commands;
    ASSERT_EQ(cmds.size(), 2u);
    // Back comes second in the scene but has z 1 against 2 for Fire, so depth decides the order
    // here, not the order of creation.
    EXPECT_EQ(cmds[0].source, "GUITexture:Back");
    EXPECT_EQ(cmds[1].source, "GUITexture:Fire");
    EXPECT_EQ(cmds[1].rect, (Rect{650, 650, 100, 50}));
    EXPECT_EQ(cmds[1].color, (Color{1, 0, 0, 1}));
    w.object("Back").setActive(false);
    w.step();
    EXPECT_EQ(uiOf(w.world()).drawList().commands.size(), 1u);
}

}  // namespace
}  // namespace wf
