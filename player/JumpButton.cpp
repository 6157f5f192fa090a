/*
 * Asks the world's GUI for one fixed button on each onGUI call while the flag, off by default, is
 * set.
 */
#include "player/JumpButton.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/UiModule.h"

namespace wf {

void JumpButton::onGUI() {
    if (testoviiclick) guiOf(world()).button({25, 25, 90, 90}, "yes");
}

namespace {
const Registration<JumpButton> kJumpButton("JumpButton", [](auto& t) { WF_FIELDS(t, testoviiclick); });
}  // namespace

}  // namespace wf
