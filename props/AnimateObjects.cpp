#include "props/AnimateObjects.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "props/AnimateObjectsUI.h"

#include <algorithm>

namespace wf {

void AnimateObjects::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    uistate = 1;
    // The panel serves the place entered last.
    aoUI->anims = anims;
    aoUI->AnimationName = AnimationsName;
    aoUI->sfxAnim = TransformAnimSFX;
    aoUI->destroyingTrigger = this;
}

void AnimateObjects::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("Player")) uistate = 2;
}

void AnimateObjects::update() {
    if (uistate == 0) return;  // the panel keeps its last settings
    CanvasGroup& panel = *canvas;
    const float step = kFadePerSecond * time().deltaTime;
    // The opacity is held at its bounds, where the fade ends; a reversed fade goes on from where it is.
    if (uistate == 1) {
        panel.alpha = std::min(1.0f, panel.alpha + step);
        panel.interactable = true;
        panel.blocksRaycasts = true;
        if (panel.alpha >= 1) uistate = 0;
    } else if (uistate == 2) {
        panel.alpha = std::max(0.0f, panel.alpha - step);
        panel.interactable = false;
        panel.blocksRaycasts = false;
        if (panel.alpha <= 0) uistate = 0;
    }
}

void AnimateObjects::Dead() {
    uistate = 2;
    world().destroy(gameObject(), 1.0f);
}

namespace {
const Registration<AnimateObjects> kAnimateObjects("AnimateObjects", [](auto& t) {
    WF_FIELDS(t, canvas, aoUI, anims, AnimationsName);
    WF_STATE(t, uistate);
    WF_FIELDS(t, TransformAnimSFX);
    WF_OPS(t, Dead);
});
}  // namespace

}  // namespace wf
