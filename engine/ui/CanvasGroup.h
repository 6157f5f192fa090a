#pragma once
// Alpha and input switches for an element and everything below it. Groups
// multiply their alpha and combine their switches down the hierarchy; a
// group with ignoreParentGroups starts afresh. A disabled group does nothing.

#include "engine/core/Component.h"

namespace wf {

class GameObject;

class CanvasGroup final : public Component {
public:
    float alpha = 1;           ///< multiplies the alpha of every graphic below, 0…1
    bool interactable = true;  ///< false: buttons and sliders below ignore presses (touches still stop here)
    bool blocksRaycasts = true;  ///< false: graphics below are not hit; touches pass to what lies beneath
    bool ignoreParentGroups = false;  ///< groups above this one have no effect below it

    /// What a set of groups does to an element.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    /// This group's effect below groups that give `outer`.
    Effect combine(const Effect& outer) const;
    /// The effect of every enabled group on `object` and above it.
    static Effect effectOn(const GameObject& object);
};

}  // namespace wf
