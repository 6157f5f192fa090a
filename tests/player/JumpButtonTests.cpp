/*
 * Checks that the test button is drawn only when its field is set, and that clicking it changes
 * neither scene, position nor log. Drawing is read from the UI's command list after a step.
 */
#include "engine/input/InputModule.h"
#include "engine/ui/UiModule.h"
#include "player/JumpButton.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

std::vector<DrawCommand> drawnBy(TestWorld& w, const std::string& object) {
    std::vector<DrawCommand> out;
    // The colon in front of the name keeps an object from matching another whose longer name
    // merely ends the same way.
    for (const DrawCommand& c : uiOf(w.world()).drawList().commands)
        if (c.source.ends_with(":" + object)) out.push_back(c);
    return out;
}

TEST(JumpButton, DrawsTheTestButtonOnlyWhenAsked) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        TestWorld w;
        w.load(std::string(R"({"objects": [{"name": "Test", "components": [
            {"type": "JumpButton", "fields": {"testoviiclick": )") +
               (shown ? "true" : "false") + "}}]}]}");
        w.step();
        const std::vector<DrawCommand> drawn = drawnBy(w, "Test");
        EXPECT_EQ(drawn.empty(), !shown);
        bool labelled = false;
        const Rect button{25, 25, 90, 90};
        for (const DrawCommand& c : drawn) {
            // The label sits inside the button's padding.
            EXPECT_TRUE(c.rect.x >= button.x && c.rect.y >= button.y &&
                        c.rect.x + c.rect.width <= button.x + button.width &&
                        c.rect.y + c.rect.height <= button.y + button.height);
            labelled = labelled || (c.kind == DrawCommand::Kind::Text && c.text == "yes");
        }
        if (shown) {
            // The button's own rectangle has to be the first command, ahead of the label.
            EXPECT_EQ(drawn.front().rect, button);
        }
        EXPECT_EQ(labelled, shown);
    }
}

TEST(JumpButton, AClickOnItDoesNothing) {
    TestWorld w;
    w.load(
        R"({"objects": [{"name": "Test", "components": [{"type": "JumpButton", "fields": {"testoviiclick": true}}]}]})");
    w.step();
    Input& input = inputOf(w.world());
    // (70, 70) is the centre of the 90 by 90 button at (25, 25), so the click surely lands on it.
    input.setMousePosition(input.toTopLeft({70, 70}));
    input.setMouseButton(0, true);
    w.step();
    // Press and release fall in separate frames, so the button sees a complete click.
    input.setMouseButton(0, false);
    w.step();
    EXPECT_EQ(w->sceneIndex(), 0);
    EXPECT_EQ(w.object("Test").transform().position(), vec3::zero);
    EXPECT_TRUE(w.log().lines().empty());
}

}  // namespace
}  // namespace wf
