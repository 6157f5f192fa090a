/*
 * Derives a control's state and tint on demand from its own flag, the canvas groups and the event
 * system's pointers, so no state has to be kept in step here.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiModule.h"

namespace wf {

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = getComponent<Graphic>();
}

bool Selectable::isInteractable() const {
    return interactable && CanvasGroup::effectOn(gameObject()).interactable;
}

bool Selectable::isPressed() const {
    return uiOf(world()).events().isPressed(gameObject());
}

// The order is the priority: a disabled control stays disabled-coloured while held, and a pressed
// one does not show the hover colour.
Color Selectable::tint() const {
    if (!isInteractable()) return disabledColor;
    if (isPressed()) return pressedColor;
    if (uiOf(world()).events().isHovered(gameObject())) return highlightedColor;
    return normalColor;
}

namespace {
const Registration<Selectable> kSelectable("Selectable", [](auto& t) {
    WF_FIELDS(t, interactable, targetGraphic, normalColor, highlightedColor, pressedColor, disabledColor);
});
}  // namespace

}  // namespace wf
