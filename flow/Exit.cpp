/*
 * Leads back to scene 0 by the Escape key or, while Show is set, by an on-screen button.
 */
#include "flow/Exit.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/ui/UiModule.h"

namespace wf {

void Exit::update() {
    if (inputOf(world()).getKeyDown(KeyCode::Escape)) world().loadScene(0);
}

void Exit::onGUI() {
    if (!Show) return;
    Gui& gui = guiOf(world());
    const Rect area{25, 25, x, y};
    // Drawn first, so the button's style lies over the picture.
    gui.drawTexture(area, texture);
    if (gui.button(area, "", style)) world().loadScene(0);
}

namespace {
const Registration<Exit> kExit("Exit", [](auto& t) { WF_FIELDS(t, Show, texture, x, y, style); });
}  // namespace

}  // namespace wf
