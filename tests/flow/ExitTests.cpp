/*
 * Checks the on-screen button and the Escape key that lead from a level back to the menu.
 * playLevel puts a picture into the assets and starts a level with the given fields; the tests
 * then press a key or click and read the recorded loads, or pick the button's commands out of the
 * draw list. A step comes before reading that list, since a frame fills it.
 */
#include "engine/core/Image.h"
#include "engine/ui/UiModule.h"
#include "flow/Exit.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

#include <memory>

namespace wf {
namespace {

using test::FlowWorld;

// A level (build index 2) with an Exit; `fields` are its designer fields.
void playLevel(FlowWorld& f, const std::string& fields) {
    auto picture = std::make_shared<Image>();
    picture->width = picture->height = 2;
    // 2 x 2 pixels of 4 bytes make 16; with each byte at 255 the picture is opaque white.
    picture->rgba.assign(16, 255);
    // Stored under the path the scene names, and before the scene is played, so the texture is
    // found without a file.
    f.world().assets().put<Image>("ui/exit.png", picture);
    f.play(
        R"({"objects": [{"name": "Level"}, {"name": "ExitButton", "components": [{"type": "Exit", "fields": )" +
            fields + "}]}]}",
        2);
}

std::vector<DrawCommand> drawnBy(FlowWorld& f, const std::string& object) {
    // Commands are copied, so the result outlives the list of this frame. The colon in the match
    // keeps out objects whose names merely end the same way.
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : uiOf(f.world()).drawList().commands)
        if (c.source.ends_with(":" + object)) out.push_back(c);
    return out;
}

void clickAt(FlowWorld& f, Vec2 guiPoint) {
    // Callers give the point in the coordinates of the button's rect; the input takes it
    // converted.
    f.input().setMousePosition(f.input().toTopLeft(guiPoint));
    f.input().setMouseButton(0, true);
    f.w().step();
    // Press and release fall in separate frames, so each is seen.
    f.input().setMouseButton(0, false);
    f.w().step();
}

TEST(Exit, EscapeReturnsToTheMenuWhetherOrNotTheButtonIsShown) {
    for (const char* show : {"false", "true"}) {
        SCOPED_TRACE(show);
        FlowWorld f;
        playLevel(f, std::string(R"({"texture": "ui/exit.png", "Show": )") + show + "}");
        f.w().step(3);
        // Idle frames must not leave the level, which ties the load below to the key.
        EXPECT_TRUE(f.loads.empty());
        f.tap(KeyCode::Escape);
        EXPECT_TRUE(f.inScene(0));
        EXPECT_EQ(f.loads, std::vector<int>{0});
    }
}

TEST(Exit, HiddenDrawsNothingAndTakesNoClick) {
    FlowWorld f;
    playLevel(f, R"({"texture": "ui/exit.png", "Show": false})");
    f.w().step();
    EXPECT_TRUE(drawnBy(f, "ExitButton").empty());
    // This point is inside the area of a default button, 25 to 175 across and 25 to 55 down, so a
    // shown one would take the click.
    clickAt(f, {60, 40});
    EXPECT_TRUE(f.loads.empty());
}

TEST(Exit, ShownDrawsThePictureAtItsSizeAndAClickOnItOpensTheMenu) {
    FlowWorld f;
    playLevel(f, R"({"texture": "ui/exit.png", "Show": true, "x": 120, "y": 50})");
    f.w().step();
    const std::vector<DrawCommand> drawn = drawnBy(f, "ExitButton");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().kind, DrawCommand::Kind::Image);
    EXPECT_EQ(drawn.front().rect, (Rect{25, 25, 120, 50}));

    clickAt(f, {200, 40});  // beside the button
    EXPECT_TRUE(f.loads.empty());
    // The drawn rect spans 25 to 145 across and 25 to 75 down. This point is inside it but below
    // the 55 where a default button ends, so the click area must match the drawn size.
    clickAt(f, {140, 70});
    EXPECT_TRUE(f.inScene(0));
    EXPECT_EQ(f.loads, std::vector<int>{0});
}

TEST(Exit, DefaultButtonSizeIs150By30) {
    FlowWorld f;
    playLevel(f, R"({"texture": "ui/exit.png", "Show": true})");
    f.w().step();
    const std::vector<DrawCommand> drawn = drawnBy(f, "ExitButton");
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().rect, (Rect{25, 25, 150, 30}));
}

}  // namespace
}  // namespace wf
