/*
 * Checks the opacity a graphic is finally drawn with, and the command a Text sends to the draw
 * list. The alpha of the text's colour, of the canvas groups above it and of its running
 * cross-fade are multiplied together. The tests change one of these, step the world and read the
 * command for "Text:Title" back. A step is needed before reading, since the draw list belongs to
 * the last frame.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/PointerScript.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

const char* kGraphicScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Hud", "components": [{"type": "CanvasGroup", "fields": {"alpha": 0.5}}], "children": [
      {"name": "Title", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [300, 40]}},
        {"type": "Text", "fields": {"text": "Chapter 1", "fontSize": 20, "color": [1, 1, 1, 0.8],
                                     "alignment": "MiddleCenter"}}]}]}]}]})";

// Gives 0 when no command was drawn, so a missing text and a fully transparent one look alike
// here; tests that care about the difference check the list itself.
float drawnAlpha(TestWorld& w) {
    auto c = test::drawn(w, "Text:Title");
    return c.empty() ? 0 : c[0].color.a;
}

TEST(Graphic, CrossFadeRunsOnGameTime) {
    TestWorld w;  // 0.02 s frames
    w.load(kGraphicScene);
    Text& t = w.component<Text>("Title");

    t.crossFadeAlpha(0, 0);
    EXPECT_FLOAT_EQ(t.fadeAlpha(), 0) << "0 s sets it at once";
    w.step();
    EXPECT_TRUE(test::drawn(w, "Text:Title").empty()) << "a fully faded text draws nothing";

    t.crossFadeAlpha(1, 0.5f);
    w.step(10);
    // Ten frames of 0.02 s are 0.2 s, which is 0.4 of the 0.5 s fade from 0 to 1.
    EXPECT_NEAR(t.fadeAlpha(), 0.4f, 1e-4);
    EXPECT_NEAR(drawnAlpha(w), 0.8f * 0.5f * 0.4f, 1e-4) << "colour × group × fade";

    w->setTimeScale(0);
    w.step(50);
    EXPECT_NEAR(t.fadeAlpha(), 0.4f, 1e-4) << "a paused game holds the fade";
    EXPECT_TRUE(t.fading());

    w->setTimeScale(1);
    t.crossFadeAlpha(0, 0.4f);  // replaces the running fade, from where it is
    w.step(10);
    // 0.2 s is half of the new 0.4 s fade, so alpha has gone halfway from 0.4 to 0. Had the fade
    // restarted from 1, it would be 0.5.
    EXPECT_NEAR(t.fadeAlpha(), 0.2f, 1e-4);
    w.step(10);
    EXPECT_FLOAT_EQ(t.fadeAlpha(), 0);
    EXPECT_FALSE(t.fading());
}

TEST(Graphic, CrossFadeCanIgnoreTheTimeScale) {
    TestWorld w;
    w.load(kGraphicScene);
    Text& t = w.component<Text>("Title");
    w->setTimeScale(0);
    // The last argument makes the fade run on unscaled time: 5 frames are 0.1 s of 0.2 s, even
    // with the time scale at 0.
    t.crossFadeAlpha(0, 0.2f, true);
    w.step(5);
    EXPECT_NEAR(t.fadeAlpha(), 0.5f, 1e-4);
}

TEST(Graphic, CanvasGroupsMultiplyDownAndCanBeIgnored) {
    TestWorld w;
    w.load(kGraphicScene);
    w.object("Canvas").addComponent<CanvasGroup>().alpha = 0.5f;
    w.step();
    // The groups on Canvas and Hud give 0.5 * 0.5 = 0.25, on top of the text's own 0.8.
    EXPECT_NEAR(drawnAlpha(w), 0.8f * 0.25f, 1e-5);
    w.object("Title").addComponent<CanvasGroup>().ignoreParentGroups = true;
    w.step();
    EXPECT_NEAR(drawnAlpha(w), 0.8f, 1e-5);
    // With Hud and Title off, the group on Canvas is what remains. Title's disabled group no
    // longer shuts out its parents either, so 0.5 applies again.
    w.component<CanvasGroup>("Hud").setEnabled(false);
    w.object("Title").getComponent<CanvasGroup>()->setEnabled(false);
    w.step();
    EXPECT_NEAR(drawnAlpha(w), 0.8f * 0.5f, 1e-5) << "a disabled group does nothing";
}

TEST(Graphic, TextDrawCommandCarriesItsLayout) {
    TestWorld w;
    w.load(kGraphicScene);
    w.step();
    auto c = test::drawn(w, "Text:Title");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].kind, DrawCommand::Kind::Text);
    EXPECT_EQ(c[0].text, "Chapter 1");
    // Centred in 1280 x 720: (1280 - 300) / 2 = 490 and (720 - 40) / 2 = 340.
    EXPECT_EQ(c[0].rect, (Rect{490, 340, 300, 40}));
    EXPECT_EQ(c[0].fontSize, 20);
    EXPECT_EQ(c[0].alignment, TextAnchor::MiddleCenter);
    EXPECT_TRUE(c[0].wordWrap);

    w.object("Hud").setActive(false);
    w.step();
    EXPECT_TRUE(test::drawn(w, "Text:Title").empty());
}

}  // namespace
}  // namespace wf
