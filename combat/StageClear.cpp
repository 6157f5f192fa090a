/*
 * Shows a message for a limited time: a coroutine from start raises and lowers the show flag, and
 * onGUI draws only while it is set.
 */
#include "combat/StageClear.h"

#include "engine/ui/UiModule.h"

namespace wf {

void StageClear::start() {
    startRoutine(showForAWhile());
}

Routine StageClear::showForAWhile() {
    co_await WaitForSeconds{delay};
    show = true;
    // The two waits add up: with delay 2 and duration 8 the message goes 10 seconds after the
    // start.
    co_await WaitForSeconds{duration};
    show = false;
}

void StageClear::onGUI() {
    if (!show) return;
    const Vec2 screen = uiOf(world()).screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    // Half of the 500 by 200 label is taken off the screen centre; 1280 by 720 gives (390, 260).
    const Rect area{static_cast<float>(w / 2 - 250), static_cast<float>(h / 2 - 100), 500, 200};
    guiOf(world()).label(area, text, textStyle);
}

namespace {
const Registration<StageClear> kStageClear("StageClear", [](auto& t) {
    WF_FIELDS(t, delay, duration);
    WF_STATE(t, show);
    WF_FIELDS(t, text, textStyle);
});
}  // namespace

}  // namespace wf
