#pragma once
// A place where an on-screen panel fades in while the player stands in its
// trigger volume; the panel's button (AnimateObjectsUI) then plays a clip on
// chosen props, a gate rising for example, and the place is used up.

#include "engine/anim/Animation.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"
#include "engine/ui/CanvasGroup.h"

#include <vector>

namespace wf {

class AnimateObjectsUI;

class AnimateObjects final : public Component {
public:
    Ref<CanvasGroup> canvas;            ///< the panel; its opacity and input switches are driven here
    Ref<AnimateObjectsUI> aoUI;         ///< the panel's button handler
    std::vector<Ref<Animation>> anims;  ///< the props to animate
    std::string AnimationsName;         ///< clip played on each of them
    int uistate = 0;                    ///< runtime: 0 idle, 1 fading in, 2 fading out
    Asset<Template> TransformAnimSFX;   ///< effect created at each animated prop

    /// Fade speed: opacity per second, so a fade takes half a second.
    static constexpr float kFadePerSecond = 2;

    /// The player entering starts the fade-in and hands this place's props to the panel.
    void onTriggerEnter(Collider& other) override;
    /// The player leaving starts the fade-out.
    void onTriggerExit(Collider& other) override;
    /// Runs the fade.
    void update() override;
    /// Fades the panel out and removes this place's object a second later.
    void Dead();
};

}  // namespace wf
