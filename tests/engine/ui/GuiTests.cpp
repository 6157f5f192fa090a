/*
 * Checks the immediate-mode GUI, where a component's onGUI runs once for every press or release
 * and once more for the repaint of a frame. The tests hang a lambda on a GuiScript component, feed
 * in touches or mouse input, step the world and then look at counters filled by the lambda or at
 * the draw list. A click spans several passes: the press is remembered in one, and button()
 * returns true in a later one, when the release arrives. Controls therefore have to be matched
 * from pass to pass, which several tests probe with overlapping, repeated or nested calls. Input
 * is reported before the step that is meant to handle it.
 */
#include "engine/ui/Gui.h"

#include "engine/core/Component.h"
#include "tests/engine/ui/PointerScript.h"

#include <gtest/gtest.h>

#include <functional>

namespace wf {
namespace {

// Runs a script in every GUI pass.
struct GuiScript : Component {
    // Has to be set before the first GUI pass, since calling an empty std::function throws.
    // addScript does so before any step runs.
    std::function<void(Gui&)> script;
    void onGUI() override { script(guiOf(world())); }
};

// The component stays with the new object; the returned reference is for tests that need to name
// it later.
GuiScript& addScript(TestWorld& w, const std::string& name, std::function<void(Gui&)> script) {
    GuiScript& s = w->createObject(name).addComponent<GuiScript>();
    s.script = std::move(script);
    return s;
}

struct Counts {
    int passes = 0;
    int clicks = 0;
};

// A button at 100…300 × 100…150 that counts passes and clicks.
std::shared_ptr<Counts> clickCounter(TestWorld& w, const Rect& rect = {100, 100, 200, 50}) {
    auto counts = std::make_shared<Counts>();
    addScript(w, "Menu", [counts, rect](Gui& gui) {
        ++counts->passes;
        if (gui.button(rect, "Start")) ++counts->clicks;
    });
    return counts;
}

// Runs every case by touch and by mouse, since both have to give the same passes and clicks.
TEST(Gui, ButtonIsTrueInExactlyOnePassOfTheReleaseThatCompletesAClick) {
    struct Case {
        const char* name;
        Vec2 press, release;
        int clicks;
    };
    // The button covers y 100 to 150, so the points at y 200 are outside it. Press and release
    // both have to be inside for a click, though not at the same spot.
    const Case cases[] = {
        {"tap", {150, 120}, {150, 120}, 1},
        {"moved within", {110, 105}, {290, 145}, 1},
        {"released outside", {150, 120}, {150, 200}, 0},
        {"pressed outside", {150, 200}, {150, 120}, 0},
    };
    for (bool mouse : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mouse ? " (mouse)" : " (touch)"));
            TestWorld w;
            w.load(R"({"objects": []})");
            // The returned pointer is gone after this line; the copy held by the script keeps the
            // counters alive for the reference.
            Counts& n = *clickCounter(w);
            mouse ? test::mouseDown(w, c.press) : test::touchDown(w, 0, c.press);
            w.step();
            EXPECT_EQ(n.passes, 2) << "a press pass and the repaint";
            w.step(3);
            // Three more frames without new input add one repaint each: 2 + 3 = 5.
            EXPECT_EQ(n.passes, 5) << "repaint only while held";
            mouse ? test::mouseUp(w, c.release)
                  : (test::touchMove(w, 0, c.release), test::touchUp(w, 0, c.release));
            w.step();
            // One release pass and one repaint bring 5 to 7. The touch move reported before the
            // release adds no pass of its own.
            EXPECT_EQ(n.passes, 7);
            EXPECT_EQ(n.clicks, c.clicks);
            // Further frames must not report the same click again.
            w.step(3);
            EXPECT_EQ(n.clicks, c.clicks);
        }
}

TEST(Gui, CancelledTouchReleasesWithoutAClick) {
    TestWorld w;
    w.load(R"({"objects": []})");
    Counts& n = *clickCounter(w);
    test::touchDown(w, 0, {150, 120});
    w.step();
    // Cancelling ends the touch while it is still inside the button, so the missing click comes
    // from the cancel and not from the position.
    test::input(w).cancelTouch(0);
    w.step(2);
    EXPECT_EQ(n.clicks, 0);
}

TEST(Gui, EachFingerClicksItsOwnButtonInItsOwnPass) {
    TestWorld w;
    w.load(R"({"objects": []})");
    std::vector<std::string> clicked;
    int passes = 0;
    addScript(w, "Menu", [&](Gui& gui) {
        ++passes;
        if (gui.button({0, 0, 100, 100}, "A")) clicked.push_back("A");
        if (gui.button({200, 0, 100, 100}, "B")) clicked.push_back("B");
    });
    test::touchDown(w, 0, {50, 50});
    test::touchDown(w, 1, {250, 50});
    w.step();
    test::touchUp(w, 0, {50, 50});
    test::touchUp(w, 1, {250, 50});
    w.step();
    // Two presses and a repaint in the first frame, two releases and a repaint in the second: 3 +
    // 3 = 6.
    EXPECT_EQ(passes, 6);
    EXPECT_EQ(clicked, (std::vector<std::string>{"A", "B"}));
}

// All three buttons cover the same area, and two in different components even share their text.
// The first one called takes the press, and the release must not count as a click for the others.
TEST(Gui, OverlappingButtonsGoToTheFirstCalledAndCallersAreKeptApart) {
    TestWorld w;
    w.load(R"({"objects": []})");
    std::vector<std::string> clicked;
    addScript(w, "First", [&](Gui& gui) {
        if (gui.button({0, 0, 100, 100}, "1")) clicked.push_back("first/1");
    });
    addScript(w, "Second", [&](Gui& gui) {
        if (gui.button({0, 0, 100, 100}, "1")) clicked.push_back("second/1");
        if (gui.button({0, 0, 100, 100}, "2")) clicked.push_back("second/2");
    });
    test::tap(w, {50, 50}, {50, 50});
    EXPECT_EQ(clicked, std::vector<std::string>{"first/1"});
}

TEST(Gui, AHookNestedInOnGuiDoesNotRenumberTheCallersButtons) {
    TestWorld w;
    w.load(R"({"objects": []})");
    // Draws nothing by itself; it exists so that the hook below has another component to run as.
    GuiScript& helper = addScript(w, "Helper", [](Gui&) {});
    std::vector<std::string> clicked;
    addScript(w, "Menu", [&](Gui& gui) {
        if (gui.button({0, 0, 100, 100}, "first")) clicked.push_back("first");
        // Runs between the two buttons and on behalf of Helper, so the label is listed under
        // Helper and not under Menu.
        w->callHook(helper, "draw", [&] { gui.label({0, 300, 100, 20}, "from the helper"); });
        if (gui.button({200, 0, 100, 100}, "second")) clicked.push_back("second");
    });
    // This is a click only if "second" is still taken for the same button at the release, although
    // a hook of another component ran before it in each pass.
    test::tap(w, {250, 50}, {250, 50});
    EXPECT_EQ(clicked, std::vector<std::string>{"second"});
    EXPECT_EQ(test::drawn(w, "GUI.Label:Helper").size(), 1u);
}

TEST(Gui, RepaintDrawsStyledControlsAfterTheRetainedUi) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
                             "children": [{"name": "Back", "components": [{"type": "Image"}]}]}]})");
    GUIStyle lines;
    lines.fontSize = 23;
    lines.alignment = TextAnchor::MiddleCenter;
    lines.normal.textColor = {1, 1, 0, 1};
    lines.padding = {5, 5, 2, 2};
    GUIStyle plainBox;
    plainBox.normal.backgroundColor = {0, 0, 0, 0.5f};
    addScript(w, "Npc", [&](Gui& gui) {
        gui.box({255, 470, 780, 200}, "", plainBox);
        gui.label({128, 360, 1024, 25}, "Hello there", lines);
        GUIStyle unsized = lines;
        unsized.fontSize = 0;
        gui.label({128, 395, 1024, 25}, "second", unsized);
    });
    w.step();
    const auto& cmds = uiOf(w.world()).drawList().commands;
    ASSERT_EQ(cmds.size(), 4u);
    // The canvas image comes first in the list, so immediate-mode controls are painted over it.
    EXPECT_EQ(cmds[0].source, "Image:Back");
    EXPECT_EQ(cmds[1].source, "GUI.Box:Npc");
    EXPECT_EQ(cmds[1].kind, DrawCommand::Kind::Rect) << "an empty box draws only its background";
    EXPECT_EQ(cmds[1].rect, (Rect{255, 470, 780, 200}));
    EXPECT_EQ(cmds[2].source, "GUI.Label:Npc");
    EXPECT_EQ(cmds[2].kind, DrawCommand::Kind::Text);
    EXPECT_EQ(cmds[2].text, "Hello there");
    // Padding takes 5 from the left and right and 2 from the top and bottom: x 128 + 5, y 360 + 2,
    // width 1024 - 10, height 25 - 4.
    EXPECT_EQ(cmds[2].rect, (Rect{133, 362, 1014, 21})) << "inside the padding";
    EXPECT_EQ(cmds[2].fontSize, 23);
    EXPECT_EQ(cmds[2].color, (Color{1, 1, 0, 1}));
    EXPECT_EQ(cmds[2].alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(cmds[3].fontSize, Gui::kDefaultFontSize) << "font size 0 uses the default";
}

TEST(Gui, ButtonShowsItsPressedStateWhileHeld) {
    TestWorld w;
    w.load(R"({"objects": []})");
    GUIStyle style;
    style.normal.backgroundColor = {0, 0, 1, 1};
    style.active.backgroundColor = {1, 0, 0, 1};
    // The result is ignored, as this test is about the background chosen. The empty text leaves
    // the background as the command to check.
    addScript(w, "Menu", [&](Gui& gui) { gui.button({0, 0, 100, 100}, "", style); });
    w.step();
    EXPECT_EQ(test::drawn(w, "GUI.Button:Menu").at(0).color, (Color{0, 0, 1, 1}));
    test::touchDown(w, 0, {50, 50});
    w.step();
    EXPECT_EQ(test::drawn(w, "GUI.Button:Menu").at(0).color, (Color{1, 0, 0, 1}));
    // x 150 is outside the 100 wide button. The finger is still down, but the normal look returns.
    test::touchMove(w, 0, {150, 50});
    w.step();
    EXPECT_EQ(test::drawn(w, "GUI.Button:Menu").at(0).color, (Color{0, 0, 1, 1})) << "dragged off it";
}

TEST(Gui, SkinAndColoursResetForEachComponent) {
    TestWorld w;
    w.load(R"({"objects": []})");
    // The GUI is given a pointer to this skin, so it has to outlive the steps below.
    GUISkin skin;
    GUIStyle bar;
    bar.name = "bar";
    bar.fontSize = 40;
    skin.customStyles.push_back(bar);
    addScript(w, "A", [&](Gui& gui) {
        // Set anew in every pass, because neither the skin nor the colour carries over to the next
        // component.
        gui.setSkin(&skin);
        gui.setColor({1, 0, 0, 1});
        gui.label({0, 0, 10, 10}, "a", gui.style("bar"));
        gui.label({0, 0, 10, 10}, "a2", gui.skin().customStyle(0));
    });
    addScript(w, "B", [&](Gui& gui) {
        gui.label({0, 0, 10, 10}, "b", gui.style("bar"));  // the built-in skin has no "bar"
        gui.label({0, 0, 10, 10}, "b2");
    });
    // Two frames ask for the missing style twice, which is what makes the single log entry below
    // meaningful.
    w.step(2);
    const auto a = test::drawn(w, "GUI.Label:A");
    const auto b = test::drawn(w, "GUI.Label:B");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].fontSize, 40);
    EXPECT_EQ(a[1].fontSize, 40);
    EXPECT_EQ(a[0].color.g, 0) << "tinted red";
    EXPECT_EQ(b[1].color, GUISkin::builtin().label.normal.textColor) << "no red, built-in skin";
    EXPECT_EQ(w.logCount("GUI: the skin has no style 'bar'"), 1) << "reported once";
}

TEST(Gui, MisuseIsReportedNotFatal) {
    TestWorld w;
    w.load(R"({"objects": []})");
    // Controls may be called only during a GUI pass; outside one, button() throws.
    EXPECT_THROW(guiOf(w.world()).button({0, 0, 10, 10}, "x"), std::logic_error);

    addScript(w, "Power", [](Gui& gui) {
        // The built-in skin has no custom styles, so this call fails and ends the hook. The
        // drawTexture call after it would log a message of its own if it were reached.
        gui.box({0, 0, 10, 10}, "", gui.skin().customStyle(0));
        gui.drawTexture({0, 0, 10, 10}, std::shared_ptr<const Image>());
    });
    w.step(3);
    EXPECT_TRUE(w.logged("GUI skin has no custom style 0 (it has 0)"));
    EXPECT_EQ(w.logCount("GUI.DrawTexture: no texture to draw"), 0)
        << "the hook stopped at the first failure";
}

TEST(Gui, MousePositionIsThePointerOfThePass) {
    TestWorld w;
    w.load(R"({"objects": []})");
    std::vector<std::pair<Gui::EventType, Vec2>> seen;
    addScript(w, "Cursor", [&](Gui& gui) { seen.push_back({gui.currentEvent().type, gui.mousePosition()}); });
    test::mouseMove(w, {400, 300});
    test::touchDown(w, 0, {10, 20});
    // The touch gets a press pass with its own position, and the repaint then reports the mouse.
    // Moving the mouse brings no pass, hence two entries.
    w.step();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, Gui::EventType::MouseDown);
    EXPECT_EQ(seen[0].second, (Vec2{10, 20}));
    EXPECT_EQ(seen[1].first, Gui::EventType::Repaint);
    EXPECT_EQ(seen[1].second, (Vec2{400, 300}));
}

TEST(Gui, DrawTextureFitsByScaleMode) {
    TestWorld w;
    w.load(R"({"objects": []})");
    auto img = std::make_shared<Image>();
    // Twice as wide as the square it is drawn into, so the three modes give different results.
    img->width = 200;
    img->height = 100;
    img->rgba.assign(200 * 100 * 4, 255);
    addScript(w, "Pic", [&](Gui& gui) {
        gui.drawTexture({0, 0, 100, 100}, img);
        gui.drawTexture({0, 0, 100, 100}, img, ScaleMode::ScaleToFit);
        gui.drawTexture({0, 0, 100, 100}, img, ScaleMode::ScaleAndCrop);
    });
    w.step();
    const auto c = test::drawn(w, "GUI.DrawTexture:Pic");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].rect, (Rect{0, 0, 100, 100}));
    // Scaled by 0.5 to fit the width, the image is 100 x 50 and centred at y (100 - 50) / 2 = 25.
    EXPECT_EQ(c[1].rect, (Rect{0, 25, 100, 50}));
    // Filling the height makes the image 200 wide for 100 pixels of room, so the middle half is
    // shown: u from 0.25 to 0.75.
    EXPECT_EQ(c[2].uv, (Rect{0.25f, 0, 0.5f, 1}));
}

}  // namespace
}  // namespace wf
