/*
 * Drives buttons with scripted touches and mouse presses and counts the clicks that arrive at a
 * probe object. Each test loads a small JSON scene into a fresh world, queues presses and
 * releases, and steps frames so that they are handled. In the shared scene the button's onClick
 * list calls the probe, so the probe's counter shows whether, when and how often a click fired.
 * The last two tests check the graphic a button picks for itself and the colours it gives to its
 * image.
 */
#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/ui/PointerScript.h"
#include "tests/engine/ui/UiProbe.h"

#include <gtest/gtest.h>

#include <functional>

namespace wf {
namespace {

using test::UiProbe;

// A 200 x 100 button in the middle of the 1280 x 720 screen: pixels 540…740 × 310…410.
const char* kScene = R"({"objects": [
  {"name": "Probe", "components": [{"type": "UiProbe"}]},
  {"name": "Panel", "active": true, "components": [{"type": "Image"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Group", "components": [{"type": "CanvasGroup"}], "children": [
      {"name": "Start", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
        {"type": "Image"},
        {"type": "Button", "fields": {"onClick": [
          {"target": "Probe", "component": "UiProbe", "operation": "Clicked"}]}}]}]},
    {"name": "Cover", "active": false, "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Image", "fields": {"color": [0, 0, 0, 0.5]}}]}]}]})";

// The centre of the button; kOutside lies left of and above its pixel range.
const Vec2 kInside{640, 360};
const Vec2 kOutside{100, 100};

// One row of the click table. The setup runs after the scene is loaded and before the press;
// clicks is the total the probe must show after the release.
struct ClickCase {
    const char* name;
    std::function<void(TestWorld&)> setup;
    Vec2 pressAt, releaseAt;
    int clicks;
};

// A click needs both ends of the gesture on the button, a button that may take input, and nothing
// in front that catches the touch. In the "dragged within" row the release is at 730, 400, still
// inside 740 and 410, so moving the pointer does not by itself cancel a click.
TEST(Button, ClicksOnceWhenPressAndReleaseAreOnItAndItMayTakeInput) {
    const std::vector<ClickCase> cases = {
        {"plain tap", [](TestWorld&) {}, kInside, kInside, 1},
        {"released outside", [](TestWorld&) {}, kInside, kOutside, 0},
        {"pressed outside", [](TestWorld&) {}, kOutside, kInside, 0},
        {"dragged within", [](TestWorld&) {}, kInside, kInside + Vec2{90, 40}, 1},
        {"not interactable", [](TestWorld& w) { w.component<Button>("Start").interactable = false; }, kInside,
         kInside, 0},
        {"button behaviour off", [](TestWorld& w) { w.component<Button>("Start").setEnabled(false); },
         kInside, kInside, 0},
        {"image and button off",
         [](TestWorld& w) {
             w.component<Button>("Start").setEnabled(false);
             w.component<UiImage>("Start").setEnabled(false);
         },
         kInside, kInside, 0},
        {"object off", [](TestWorld& w) { w.object("Start").setActive(false); }, kInside, kInside, 0},
        {"group not interactable",
         [](TestWorld& w) { w.component<CanvasGroup>("Group").interactable = false; }, kInside, kInside, 0},
        {"group lets touches through",
         [](TestWorld& w) { w.component<CanvasGroup>("Group").blocksRaycasts = false; }, kInside, kInside, 0},
        {"covered by an image", [](TestWorld& w) { w.object("Cover").setActive(true); }, kInside, kInside, 0},
        {"covered by a see-through image",
         [](TestWorld& w) {
             // Cover fills the whole canvas and comes after Group, so it lies over the button.
             // What lets the touch through is raycastTarget being off, not the half-transparent
             // colour: the row before has the same colour and blocks the click.
             w.object("Cover").setActive(true);
             w.component<UiImage>("Cover").raycastTarget = false;
         },
         kInside, kInside, 1},
        {"covered by a faded image",  // alpha hides it but it still catches touches
         [](TestWorld& w) {
             w.object("Cover").setActive(true);
             // Fades to alpha 0 over zero seconds, so the cover is already invisible when the
             // press comes.
             w.component<UiImage>("Cover").crossFadeAlpha(0, 0);
         },
         kInside, kInside, 0},
    };
    for (bool mouse : {false, true})
        for (const ClickCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (mouse ? " (mouse)" : " (touch)"));
            // A new world for each row and each pointer kind, so that one row's setup cannot
            // affect the next.
            TestWorld w;
            w.load(kScene);
            c.setup(w);
            test::tap(w, c.pressAt, c.releaseAt, mouse);
            EXPECT_EQ(w.component<UiProbe>("Probe").clicks, c.clicks);
            // Further frames without input must leave the count alone, which catches a release
            // that is handled twice.
            w.step(5);
            EXPECT_EQ(w.component<UiProbe>("Probe").clicks, c.clicks) << "a click fires once";
        }
}

TEST(Button, ClickArrivesInTheFrameOfTheRelease) {
    TestWorld w;
    w.load(kScene);
    test::touchDown(w, 3, kInside);
    // Holding for ten frames must not click. The release is then followed by a single step, so a
    // click that came one frame late would fail the test.
    w.step(10);
    EXPECT_EQ(w.component<UiProbe>("Probe").clicks, 0);
    test::touchUp(w, 3, kInside);
    w.step();
    EXPECT_EQ(w.component<UiProbe>("Probe").clicks, 1);
}

TEST(Button, CancelledTouchDoesNotClick) {
    TestWorld w;
    w.load(kScene);
    test::touchDown(w, 0, kInside);
    // Lets the button see the press before the touch is cancelled, otherwise there would be no
    // press to abandon.
    w.step();
    test::input(w).cancelTouch(0);
    w.step(3);
    EXPECT_EQ(w.component<UiProbe>("Probe").clicks, 0);
}

TEST(Button, TwoFingersOnTwoButtonsClickBoth) {
    TestWorld w;
    w.load(kScene);
    // The copy's onClick still points at the same Probe, which lies outside the copied object, so
    // both buttons add to one counter and two clicks are expected.
    w.world().instantiate(w.object("Start"), &w.object("Group").transform());
    auto buttons = w.object("Group").getComponentsInChildren<Button>();
    ASSERT_EQ(buttons.size(), 2u);
    // The two buttons lie on top of each other until one is moved. anchoredPosition counts upwards
    // while screen pixels count downwards, so the new centre is 360 - 200 = 160, where the second
    // finger presses.
    buttons[1]->getComponent<RectTransform>()->anchoredPosition = {0, 200};  // 110…210 on screen
    test::touchDown(w, 0, kInside);
    test::touchDown(w, 1, {640, 160});
    // Both fingers are down in the same frame and lifted in the same frame, so each press has to
    // be tracked by its own finger.
    w.step();
    test::touchUp(w, 0, kInside);
    test::touchUp(w, 1, {640, 160});
    w.step();
    EXPECT_EQ(w.component<UiProbe>("Probe").clicks, 2);
}

TEST(Button, ListenersRunAfterTheBoundCalls) {
    TestWorld w;
    w.load(kScene);
    std::vector<int> seen;
    // Records the probe's counter at the moment the listener runs. A 1 means the bound call had
    // already happened, a 0 would mean the listener came first, and an empty list that it did not
    // run.
    w.component<Button>("Start").addListener([&] { seen.push_back(w.component<UiProbe>("Probe").clicks); });
    test::tap(w, kInside, kInside);
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST(Button, TargetGraphicDefaultsToItsOwnImageEvenWhileSwitchedOff) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Jump", "active": false, "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
    // No frame is stepped and the object is inactive, so the default has to be found without the
    // object ever being switched on.
    EXPECT_EQ(w.component<Button>("Jump").targetGraphic.get(), &w.component<UiImage>("Jump"));
}

TEST(Button, StateTintsItsImage) {
    TestWorld w;
    w.load(kScene);
    Button& b = w.component<Button>("Start");
    b.pressedColor = {1, 0, 0, 1};
    b.disabledColor = {0, 0, 1, 0.5f};
    test::touchDown(w, 0, kInside);
    w.step();
    ASSERT_EQ(test::drawn(w, "Image:Start").size(), 1u);
    // The scene gives this image no colour of its own, so the state's colour is expected
    // unchanged, and after a single frame.
    EXPECT_EQ(test::drawn(w, "Image:Start")[0].color, (Color{1, 0, 0, 1}));
    test::touchUp(w, 0, kInside);
    // Switched off before the release has been handled, so one step has to take the image from the
    // pressed colour straight to the disabled one.
    b.interactable = false;
    w.step();
    EXPECT_EQ(test::drawn(w, "Image:Start")[0].color, (Color{0, 0, 1, 0.5f}));
}

}  // namespace
}  // namespace wf
