#pragma once
// Base of the retained controls that take presses (Button, Slider): whether
// they react, and the colour tint of their target graphic per state.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace wf {

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  ///< tinted by state; left empty, the graphic on this object (set at scene
                                 ///< load and awake)
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};  ///< the mouse is over it
    Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};      ///< held down by a pointer over it
    Color disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 0.5f};  ///< not interactable

    void awake() override;
    /// `interactable`, and every canvas group above allows interaction.
    bool isInteractable() const;
    /// Colour multiplier for the target graphic in the current state.
    Color tint() const;
    /// Held down by a pointer that is still over it.
    bool isPressed() const;
};

}  // namespace wf
