#pragma once
// The button handler of an AnimateObjects panel: plays the handed-over clip on
// the handed-over props and uses the place up. One panel may serve several
// places; it always serves the one entered last.

#include "engine/anim/Animation.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"

#include <string>
#include <vector>

namespace wf {

class AnimateObjects;

class AnimateObjectsUI final : public Component {
public:
    std::vector<Ref<Animation>> anims;      ///< runtime, from the place: the props to animate
    std::string AnimationName;              ///< runtime, from the place: the clip to play
    Asset<Template> sfxClick;               ///< click effect, created at the panel
    Asset<Template> sfxAnim;                ///< runtime, from the place: effect at each prop
    Ref<AnimateObjects> destroyingTrigger;  ///< runtime: the place to use up

    /// Bound to the panel's button: cross-fades each prop to the clip with its effect, clicks, and
    /// uses the place up.
    void ActivateAnims();
};

}  // namespace wf
