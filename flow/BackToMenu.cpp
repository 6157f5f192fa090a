#include "flow/BackToMenu.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/ui/GUITexture.h"

namespace wf {

void BackToMenu::update() {
    for (const Touch& touch : inputOf(world()).touches()) {
        if (touch.phase != TouchPhase::Began) continue;
        // Further hits in the same frame ask for the same load, which happens once at the end of the frame.
        if (getComponent<GUITexture>()->hitTest(touch.position)) world().loadScene(0);
    }
}

namespace {
const Registration<BackToMenu> kBackToMenu("BackToMenu", [](auto&) {});
}  // namespace

}  // namespace wf
