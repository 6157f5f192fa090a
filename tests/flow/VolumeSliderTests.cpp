/*
 * Opens a menu with a volume slider, moves it with simulated touches and compares three places
 * that must agree: the Slider's value, the stored "SliderSound" setting and the audio listener.
 * The setting stays between 0 and 1 whatever range the slider has, so the value is rescaled in
 * both directions. Store writes are recorded in `writes`, which shows whether merely displaying
 * the volume stores anything.
 */
#include "engine/audio/AudioListener.h"
#include "engine/store/StoreModule.h"
#include "engine/ui/Slider.h"
#include "flow/VolumeSlider.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

#include <optional>

namespace wf {
namespace {

using test::FlowWorld;

// The menu with a 200 × 20 pixel volume slider centred on the 1280 × 720 screen
// (x 540…740), running from `minValue` to `maxValue`.
void playMenu(FlowWorld& f, float minValue = 0, float maxValue = 1) {
    // The slider itself starts at 0, so a different value seen later was put there by the
    // VolumeSlider or by a touch.
    f.play(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Volume", "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [200, 20]}},
            {"type": "Image"},
            {"type": "Slider", "fields": {"minValue": )" +
               std::to_string(minValue) + R"(, "maxValue": )" + std::to_string(maxValue) + R"(, "value": 0}},
            {"type": "VolumeSlider"}]}]}]})",
           0);
    f.w().step();
}

// y 360 is the middle of the 720 pixel screen, where the slider lies. Press and release get a
// frame each, so the UI sees them as two separate events.
void pressAt(FlowWorld& f, float screenX) {
    f.input().beginTouch(0, {screenX, 360});
    f.w().step();
    f.input().endTouch(0, {screenX, 360});
    f.w().step();
}

TEST(VolumeSlider, ShowsTheStoredVolumeWithoutWritingItBack) {
    struct Case {
        const char* name;
        std::optional<float> stored;
        float maxValue;
        float shown;
    };
    const Case cases[] = {
        {"fresh install", std::nullopt, 1, 1.0f},
        {"stored volume", 0.3f, 1, 0.3f},
        {"slider of another range", 0.3f, 10, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        if (c.stored) settingsOf(f.world()).setFloat("SliderSound", *c.stored);
        // Storing the starting volume is itself a recorded write and has to be dropped before the
        // menu opens.
        f.writes.clear();
        playMenu(f, 0, c.maxValue);
        EXPECT_NEAR(f.w().component<Slider>("Volume").value, c.shown, 1e-5);
        // Only a fresh store gets its first value; showing it is not a change.
        using Writes = std::vector<std::pair<std::string, Json>>;
        const Writes expected = c.stored ? Writes{} : Writes{{"SliderSound", 1.0f}};
        EXPECT_EQ(f.writes, expected);
    }
}

TEST(VolumeSlider, APlayerChangeIsStoredAndHeardAtOnce) {
    for (float maxValue : {1.0f, 10.0f}) {
        SCOPED_TRACE(maxValue);
        FlowWorld f;
        playMenu(f, 0, maxValue);
        // (590 - 540) / 200 = 0.25. With a range of 10 the slider then reads 2.5, while the store
        // and the listener still get 0.25.
        pressAt(f, 590);  // a quarter along
        EXPECT_NEAR(f.w().component<Slider>("Volume").value, 0.25f * maxValue, 1e-4);
        EXPECT_NEAR(settingsOf(f.world()).getFloat("SliderSound"), 0.25f, 1e-4);
        EXPECT_NEAR(AudioListener::volume(f.world()), 0.25f, 1e-4);
    }
}

TEST(VolumeSlider, TheSliderOutlivingItWritesNothing) {
    FlowWorld f;
    playMenu(f);
    // Only the VolumeSlider component goes; the Slider beside it keeps reacting to touches. Its
    // change must no longer reach the destroyed component, so the listener stays at the 1.0 of a
    // fresh install.
    f.world().destroyImmediate(f.w().component<VolumeSlider>("Volume"));
    f.writes.clear();
    pressAt(f, 590);
    EXPECT_NEAR(f.w().component<Slider>("Volume").value, 0.25f, 1e-4);
    EXPECT_TRUE(f.writes.empty());
    EXPECT_FLOAT_EQ(AudioListener::volume(f.world()), 1.0f);
}

}  // namespace
}  // namespace wf
