/*
 * Drives a slider with simulated pointers and from code, then checks its value, its notifications
 * and the anchors of its fill and handle. Each case loads the same scene with extra slider fields,
 * then injects input or writes the value, and calls step() because input and plain writes take
 * effect in a frame. The probe object records each value the onValueChanged binding passes on, so
 * missing or surplus notifications show up as well as a wrong final value.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/PointerScript.h"
#include "tests/engine/ui/UiProbe.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::UiProbe;

// A 400 x 40 track centred on the 1280 x 720 screen (x 440…840), a fill area
// and a handle area as wide as the track.
std::string sliderScene(const std::string& fields) {
    // `fields` lands inside the slider's own fields object, right after the onValueChanged array,
    // so a non-empty string has to start with a comma. The handle's x anchors are equal, so
    // sizeDelta gives its 20 px width, while its y anchors stretch it over the height of the area.
    return R"({"objects": [
      {"name": "Probe", "components": [{"type": "UiProbe"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [400, 40]}},
          {"type": "Image"},
          {"type": "Slider", "fields": {"fillRect": "Canvas/Volume/FillArea/Fill",
             "handleRect": "Canvas/Volume/HandleArea/Handle",
             "onValueChanged": [{"target": "Probe", "component": "UiProbe", "operation": "TakeValue"}]
             )" +
           fields + R"(}}],
          "children": [
            {"name": "FillArea", "components": [{"type": "RectTransform",
               "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
             "children": [{"name": "Fill", "components": [
               {"type": "RectTransform", "fields": {"sizeDelta": [0, 0]}}, {"type": "Image"}]}]},
            {"name": "HandleArea", "components": [{"type": "RectTransform",
               "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
             "children": [{"name": "Handle", "components": [
               {"type": "RectTransform", "fields": {"sizeDelta": [20, 0], "anchorMin": [0, 0], "anchorMax": [0, 1]}},
               {"type": "Image"}]}]}]}]}]})";
}

TEST(Slider, DraggingSetsTheValueAndMovesFillAndHandle) {
    TestWorld w;
    w.load(sliderScene(R"(, "minValue": 0, "maxValue": 10, "value": 5)"));
    Slider& s = w.component<Slider>("Volume");
    // The fill already fits the loaded value before any step: 5 in the range 0 to 10 is half the
    // track.
    EXPECT_FLOAT_EQ(w.component<RectTransform>("Fill").anchorMax.x, 0.5f)
        << "visuals follow the level's value";

    test::touchDown(w, 0, {540, 360});  // a quarter along the track
    w.step();
    EXPECT_FLOAT_EQ(s.value, 2.5f);
    test::touchMove(w, 0, {740, 300});  // three quarters; leaving the track upward does not matter
    w.step();
    EXPECT_FLOAT_EQ(s.value, 7.5f);
    test::touchMove(w, 0, {2000, 360});  // beyond the end clamps
    w.step();
    EXPECT_FLOAT_EQ(s.value, 10);
    test::touchUp(w, 0, {2000, 360});
    w.step();

    // Neither loading the value 5 nor releasing at the clamped end adds an entry; just the three
    // changes are reported.
    EXPECT_EQ(w.component<UiProbe>("Probe").values, (std::vector<float>{2.5f, 7.5f, 10}));
    EXPECT_FLOAT_EQ(w.component<RectTransform>("Fill").anchorMin.x, 0);
    EXPECT_FLOAT_EQ(w.component<RectTransform>("Fill").anchorMax.x, 1);
    EXPECT_FLOAT_EQ(w.component<RectTransform>("Handle").anchorMin.x, 1);
    // With its anchor at 1 the 20 px handle straddles the track's right edge, so its centre, not
    // its side, is at 440 + 400 = 840.
    const Rect handle = w.component<RectTransform>("Handle").screenRect();
    EXPECT_FLOAT_EQ(handle.x + handle.width / 2, 840) << "the handle sits at the end of the track";
}

TEST(Slider, GrabbingTheHandleKeepsItsOffset) {
    TestWorld w;
    w.load(sliderScene(R"(, "value": 0.5)"));
    // The handle is centred at x 640; grab it 6 px right of its centre and move 100 px.
    test::mouseDown(w, {646, 360});
    w.step();
    // 646 lies inside the handle (630 to 650), so the press alone must not move it; taken as a
    // press on the track it would give 206 / 400 = 0.515.
    EXPECT_FLOAT_EQ(w.component<Slider>("Volume").value, 0.5f);
    test::mouseMove(w, {746, 360});
    w.step();
    // The grab offset is taken off the pointer: (746 - 6 - 440) / 400 = 0.75.
    EXPECT_FLOAT_EQ(w.component<Slider>("Volume").value, 0.75f);
}

TEST(Slider, WholeNumbersDirectionAndNotInteractable) {
    {
        TestWorld w;
        w.load(sliderScene(R"(, "minValue": 0, "maxValue": 4, "wholeNumbers": true)"));
        test::touchDown(w, 0, {580, 360});  // 0.35 of the way: 1.4 rounds to 1
        w.step();
        EXPECT_FLOAT_EQ(w.component<Slider>("Volume").value, 1);
        test::touchMove(w, 0, {590, 360});  // 1.5 rounds half to even: 2
        w.step();
        EXPECT_FLOAT_EQ(w.component<Slider>("Volume").value, 2);
    }
    {
        TestWorld w;
        w.load(sliderScene(R"(, "direction": "RightToLeft")"));
        test::touchDown(w, 0, {540, 360});
        w.step();
        // A quarter from the left is three quarters from the right, where this direction starts.
        // The fill grows from the right edge, so its left anchor is 1 - 0.75 = 0.25.
        EXPECT_FLOAT_EQ(w.component<Slider>("Volume").value, 0.75f);
        EXPECT_FLOAT_EQ(w.component<RectTransform>("Fill").anchorMin.x, 0.25f);
    }
    {
        TestWorld w;
        w.load(sliderScene(R"(, "interactable": false, "value": 0.2)"));
        test::touchDown(w, 0, {740, 360});
        w.step();
        // At 740 an interactable slider would take 0.75; this one keeps its value and calls no
        // binding.
        EXPECT_FLOAT_EQ(w.component<Slider>("Volume").value, 0.2f);
        EXPECT_TRUE(w.component<UiProbe>("Probe").values.empty());
    }
}

TEST(Slider, CodeChangesAreClampedAndNotifiedOnlyWhenTheValueChanges) {
    TestWorld w;
    w.load(sliderScene(R"(, "minValue": -1, "maxValue": 1)"));
    Slider& s = w.component<Slider>("Volume");
    std::vector<float> heard;
    s.addListener([&](float v) { heard.push_back(v); });
    // Clamped to 1 first, so listeners hear 1 and not 3.
    s.setValue(3);
    s.setValue(1);  // unchanged after clamping
    s.setValueWithoutNotify(0);
    s.value = -0.5f;  // a plain write is applied at the next frame tick
    w.step();
    // The listener and the scene binding hear the same two values in the same order; the repeated
    // 1 and the silent 0 are absent from both.
    EXPECT_EQ(heard, (std::vector<float>{1, -0.5f}));
    EXPECT_EQ(w.component<UiProbe>("Probe").values, (std::vector<float>{1, -0.5f}));
    // (-0.5 + 1) / 2 = 0.25 of the track.
    EXPECT_FLOAT_EQ(w.component<RectTransform>("Fill").anchorMax.x, 0.25f);
}

}  // namespace
}  // namespace wf
