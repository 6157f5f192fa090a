/*
 * Checks which frames build a draw list, when clicks and tints are worked out, and what state a
 * cleared list hands back. The module tests load a scene with one retained button, add components
 * from code where they need an immediate-mode button or a per-frame script, then step the world
 * and pick out draw commands by their source name. The DrawList test works on a bare list and
 * needs no world.
 */
#include "engine/ui/UiModule.h"

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/PointerScript.h"
#include "tests/engine/ui/UiProbe.h"

#include <gtest/gtest.h>

#include <functional>

namespace wf {
namespace {

using test::UiProbe;

// A 200 x 100 retained button in the middle of the 1280 x 720 screen (540…740 × 310…410).
const char* kUiModuleScene = R"({"objects": [
  {"name": "Probe", "components": [{"type": "UiProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Start", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
      {"type": "Image"},
      {"type": "Button", "fields": {"onClick": [
        {"target": "Probe", "component": "UiProbe", "operation": "Clicked"}]}}]}]}]})";

const Vec2 kUiModuleButtonCentre{640, 360};

// An immediate-mode button at 100…300 × 100…150 that counts its clicks.
struct UiModuleGuiClicks : Component {
    int clicks = 0;
    void onGUI() override {
        // button() draws and also reports the click, so this call has to happen even in a frame
        // whose drawing nobody wants, or the click would be lost.
        if (guiOf(world()).button({100, 100, 200, 50}, "Go")) ++clicks;
    }
};

// Runs a script in its frame tick.
struct UiModuleTickScript : Component {
    std::function<void()> script;
    void update() override { script(); }
};

TEST(UiModule, FramesNobodyDrawsMakeNoDrawListYetTheirClicksWork) {
    TestWorld w;
    w.load(kUiModuleScene);
    UiModuleGuiClicks& gui = w->createObject("Menu").addComponent<UiModuleGuiClicks>();
    bool drawn = false;
    // The lambda reads `drawn` by reference, so flipping the flag below switches drawing on and
    // off without registering a new consumer.
    uiOf(w.world()).setDrawListConsumer([&drawn] { return drawn; });

    test::tap(w, kUiModuleButtonCentre, kUiModuleButtonCentre);
    test::tap(w, {150, 120}, {150, 120});
    EXPECT_EQ(w.component<UiProbe>("Probe").clicks, 1) << "the retained button";
    EXPECT_EQ(gui.clicks, 1) << "the immediate-mode button";
    EXPECT_TRUE(uiOf(w.world()).drawList().commands.empty());

    drawn = true;
    w.step();
    EXPECT_EQ(test::drawn(w, "Image:Start").size(), 1u);
    EXPECT_EQ(test::drawn(w, "GUI.Button:Menu").size(), 2u) << "its background and its text";
    drawn = false;
    w.step();
    EXPECT_TRUE(uiOf(w.world()).drawList().commands.empty()) << "nothing left over from the drawn frame";
}

TEST(UiModule, TintsComeFromTheLayoutThatIsDrawn) {
    TestWorld w;
    w.load(kUiModuleScene);
    Button& button = w.component<Button>("Start");
    test::mouseMove(w, kUiModuleButtonCentre);
    w.step();
    ASSERT_EQ(test::drawn(w, "Image:Start").at(0).color, button.highlightedColor);

    // Moved away from the cursor in a frame tick: that frame draws it where it now is, unlit.
    w->createObject("Mover").addComponent<UiModuleTickScript>().script = [&w] {
        // Runs in every tick, so it sets an absolute position and not an offset; repeated frames
        // leave the button in place. At 300 px from its old centre the 100 px tall button is well
        // clear of the cursor.
        w.component<RectTransform>("Start").anchoredPosition = {0, 300};
    };
    w.step();
    // The mouse has not moved since the highlighted frame, so the tint can change only if hover is
    // judged against the layout made after the tick.
    EXPECT_EQ(test::drawn(w, "Image:Start").at(0).color, button.normalColor);
}

TEST(DrawList, ACommandReusedAfterClearStartsFromItsDefaults) {
    // The fields get distinctive values, so anything that survives clear() shows up in the
    // comparisons. Whether add() reuses a command or makes a new one must not be visible to its
    // caller.
    DrawList list;
    DrawCommand& first = list.add();
    first.kind = DrawCommand::Kind::Image;
    first.image = std::make_shared<Image>();
    first.uv = {0.5f, 0.5f, 0.5f, 0.5f};
    first.text = "a text longer than any short-string buffer";
    first.fontSize = 40;
    first.wordWrap = true;
    first.source = "Image:Some rather long object name";
    list.add().text = "second";
    list.clear();
    EXPECT_TRUE(list.commands.empty());

    const DrawCommand& again = list.add();
    // The expected values come from a newly made command, so a changed default needs no edit here.
    const DrawCommand fresh;
    EXPECT_EQ(again.kind, fresh.kind);
    // A pointer left behind would keep the old picture alive and attach it to an unrelated
    // command.
    EXPECT_EQ(again.image, nullptr);
    EXPECT_EQ(again.uv, fresh.uv);
    EXPECT_EQ(again.text, "");
    EXPECT_EQ(again.fontSize, fresh.fontSize);
    EXPECT_EQ(again.wordWrap, fresh.wordWrap);
    EXPECT_EQ(again.source, "");
    EXPECT_EQ(list.commands.size(), 1u);
}

}  // namespace
}  // namespace wf
