/*
 * Checks which touches on a back button take the player from a level to the menu. Each case starts
 * a fresh level, lets a frame pass, feeds touches through the input and steps again before looking
 * at the recorded scene loads.
 */
#include "flow/BackToMenu.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::FlowWorld;

// A level (build index 3) whose back button covers pixels 0…100 × 0…100 from the bottom-left.
void playLevel(FlowWorld& f) {
    f.play(R"({"objects": [{"name": "Level"}, {"name": "Back", "components": [
        {"type": "GUITexture", "fields": {"pixelInset": [0, 0, 100, 100]}},
        {"type": "BackToMenu"}]}]})",
           3);
    f.w().step();
}

TEST(BackToMenu, TouchesThatLandOnTheTextureReturnToTheMenuOnce) {
    struct Case {
        const char* name;
        std::vector<Vec2> fingers;  // touching down in the same frame, screen pixels from the bottom-left
        bool returns;
    };
    const Case cases[] = {
        {"one finger on it", {{50, 50}}, true},
        {"two fingers on it", {{20, 20}, {80, 80}}, true},
        {"one beside it, one on it", {{300, 300}, {10, 90}}, true},
        {"beside it", {{150, 50}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        playLevel(f);
        // Every finger goes down before the single step, so they all arrive in the same frame; the
        // index serves as the finger's id.
        for (size_t i = 0; i < c.fingers.size(); ++i) f.input().beginTouch(static_cast<int>(i), c.fingers[i]);
        f.w().step();
        // Two fingers on the texture still give one load, not two.
        EXPECT_EQ(f.loads, c.returns ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(f.inScene(0), c.returns);
    }
}

TEST(BackToMenu, AFingerSlidingOntoTheTextureDoesNotCount) {
    FlowWorld f;
    playLevel(f);
    f.input().beginTouch(0, {300, 50});
    f.w().step();
    // The finger is now inside the texture but went down outside it, so neither this move nor the
    // release there may open the menu.
    f.input().moveTouch(0, {50, 50});
    f.w().step();
    f.input().endTouch(0, {50, 50});
    f.w().step();
    EXPECT_TRUE(f.loads.empty());
}

}  // namespace
}  // namespace wf
