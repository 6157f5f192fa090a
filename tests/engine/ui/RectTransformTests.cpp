/*
 * Checks the layout arithmetic of UI rectangles, the canvas scale and the order of canvases.
 * placeIn works in canvas units with y up, whereas screenRect and screenPivot give pixels with y
 * down, multiplied by the canvas scale. The first and part of the scaler test need no world; the
 * others load a scene of 1280 x 720 and query its components. Positions follow a new screen size
 * or setScreenPosition at once, without a step, but the draw list has to be built by one.
 */
#include "engine/ui/RectTransform.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/engine/ui/PointerScript.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

TEST(RectTransform, PlacesByAnchorsPivotPositionAndSize) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;  // in a 1000 x 500 parent at (0, 0), y up
    };
    // The size is the anchor span plus sizeDelta, and the pivot point sits at the anchors plus the
    // position. "Stretched with margins" has 1000 - 40 by 500 - 20 = 960 x 480, centred on (500,
    // 250), which starts at (20, 10). "Top-right" has its pivot at (990, 490), so the rectangle
    // starts 100 and 50 before it, at (890, 440).
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 225, 100, 50}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},
        {"top-right, pivot at its corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {890, 440, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 960, 480}},
        {"stretched across the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {0, 440, 1000, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        EXPECT_EQ(rt.placeIn({0, 0, 1000, 500}), c.expected);
    }
}

TEST(RectTransform, ScreenRectFollowsParentsAndTheCanvasScaler) {
    TestWorld w;  // 1280 x 720
    w.load(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"},
         {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                             "referenceResolution": [640, 360]}}],
       "children": [
        {"name": "Bar", "components": [{"type": "RectTransform",
           "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 40]}}],
         "children": [
          {"name": "Icon", "components": [{"type": "RectTransform",
             "fields": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                        "anchoredPosition": [5, 0], "sizeDelta": [30, 30]}}]}]}]}]})");
    const RectTransform& icon = w.component<RectTransform>("Icon");
    // 1280 / 640 and 720 / 360 both give 2, so the blend of width and height does not matter here.
    EXPECT_FLOAT_EQ(icon.canvasScale(), 2);
    // Anchored across the full width at the top; 40 units high become 80 pixels.
    EXPECT_EQ(w.component<RectTransform>("Bar").screenRect(), (Rect{0, 0, 1280, 80}));
    // 5 units from the bar's left edge are 10 pixels, the size is 30 * 2 = 60, and centring in the
    // 80 pixel bar leaves (80 - 60) / 2 = 10 above.
    EXPECT_EQ(icon.screenRect(), (Rect{10, 10, 60, 60}));
    // The pivot is at the left edge, halfway up: y is 10 + 60 / 2 = 40.
    EXPECT_EQ(icon.screenPivot(), (Vec2{10, 40}));

    test::input(w).setScreenSize(1920, 1080);
    EXPECT_FLOAT_EQ(icon.canvasScale(), 3);
    // The scale is now 3: x is 5 * 3, the size 30 * 3, and the bar is 120 high, leaving (120 - 90)
    // / 2 = 15 above.
    EXPECT_EQ(icon.screenRect(), (Rect{15, 15, 90, 90}));
}

TEST(RectTransform, GameCodePlacesAnElementInScreenPixels) {
    TestWorld w;  // 1280 x 720, two pixels per canvas unit
    w.load(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"},
         {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                             "referenceResolution": [640, 360]}}],
       "children": [
        {"name": "Row", "components": [{"type": "RectTransform",
           "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                      "anchoredPosition": [-20, -20], "sizeDelta": [40, 40]}}],
         "children": [
          {"name": "Icon", "components": [{"type": "RectTransform",
             "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                        "sizeDelta": [30, 30]}}]}]}]}]})");
    RectTransform& icon = w.component<RectTransform>("Icon");
    // Where the row's own pivot is, and 70 pixels to its left: anchors and pivots differ.
    const Vec2 corner = w.component<RectTransform>("Row").screenPivot();
    // The row's pivot is its top-right corner, 20 units or 40 pixels in from the corner of the
    // screen: 1280 - 40 and 40.
    EXPECT_EQ(corner, (Vec2{1240, 40}));
    // Icon hangs on the row's bottom-left corner and has a central pivot, so setting the position
    // has to convert from screen pixels back to its own anchors and units.
    icon.setScreenPosition(corner);
    EXPECT_EQ(icon.screenPivot(), corner);
    // 60 pixels square around the pivot: 1240 - 30 and 40 - 30.
    EXPECT_EQ(icon.screenRect(), (Rect{1210, 10, 60, 60}));
    icon.setScreenPosition(corner - Vec2{70, 0});
    EXPECT_EQ(icon.screenPivot(), (Vec2{1170, 40}));
    // Placing moves the element and leaves its size alone.
    EXPECT_EQ(icon.sizeDelta, (Vec2{30, 30}));
    // The Transform's position moves nothing on screen.
    icon.transform().setLocalPosition({500, 500, 0});
    EXPECT_EQ(icon.screenPivot(), (Vec2{1170, 40}));
}

TEST(CanvasScaler, BlendsWidthAndHeightAndRefusesNonPositiveSettings) {
    CanvasScaler s;
    s.uiScaleMode = UiScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {800, 600};
    s.matchWidthOrHeight = 0;
    // Width alone counts: 1600 / 800 = 2. With the match at 1 below, height alone counts: 600 /
    // 600 = 1.
    EXPECT_FLOAT_EQ(s.scaleFor({1600, 600}), 2);
    s.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(s.scaleFor({1600, 600}), 1);
    s.matchWidthOrHeight = 0.5f;
    // The ratios are 2 and 0.5. Their plain average would be 1.25; the expected 1 needs a blend by
    // factors, such as 2^0.5 * 0.5^0.5.
    EXPECT_NEAR(s.scaleFor({1600, 300}), 1, 1e-6) << "twice as wide and half as tall balance out";
    // A zero width would mean a division by zero, so the scale falls back to 1, as it does for a
    // zero scale factor below.
    s.referenceResolution = {0, 600};
    EXPECT_FLOAT_EQ(s.scaleFor({1600, 300}), 1);
    s.uiScaleMode = UiScaleMode::ConstantPixelSize;
    s.scaleFactor = 0;
    EXPECT_FLOAT_EQ(s.scaleFor({1600, 300}), 1);

    TestWorld w;
    w.load(R"({"objects": [{"name": "C", "components": [{"type": "Canvas"},
               {"type": "CanvasScaler", "fields": {"scaleFactor": -2}}]}]})");
    // From level data, a bad setting is logged with the object's name and does not stop the load.
    EXPECT_TRUE(w.logged("CanvasScaler on 'C': the scale factor and reference resolution must be positive"));
}

TEST(Canvas, SortingOrderDecidesDrawingAndWhichTakesTouches) {
    TestWorld w;
    w.load(R"({"objects": [
      {"name": "Front", "components": [{"type": "Canvas", "fields": {"sortingOrder": 5}}],
       "children": [{"name": "A", "components": [{"type": "Image"}]}]},
      {"name": "Back", "components": [{"type": "Canvas"}],
       "children": [{"name": "B", "components": [{"type": "Image"}]}]}]})");
    w.step();
    const auto& cmds = uiOf(w.world()).drawList().commands;
    ASSERT_EQ(cmds.size(), 2u);
    // Front comes first in the scene, but its order 5 is higher than Back's default, so it is
    // drawn last and ends up on top.
    EXPECT_EQ(cmds[0].source, "Image:B");
    EXPECT_EQ(cmds[1].source, "Image:A");
    // Neither image has a RectTransform, so both fill the screen and this point lies in both; the
    // canvas drawn on top takes it.
    EXPECT_EQ(uiOf(w.world()).raycast({640, 360}), &w.object("A"));
    w.component<Canvas>("Front").setEnabled(false);
    // The raycast sees the disabled canvas at once, without another step.
    EXPECT_EQ(uiOf(w.world()).raycast({640, 360}), &w.object("B"));
}

}  // namespace
}  // namespace wf
