/*
 * Runs the panel button's action on the props, clip and effect that AnimateObjects handed over
 * when the player entered, so an entry must come before a press.
 */
#include "props/AnimateObjectsUI.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "props/AnimateObjects.h"

namespace wf {

void AnimateObjectsUI::ActivateAnims() {
    for (const Ref<Animation>& anim : anims) {
        anim->crossFade(AnimationName);
        const Transform& prop = anim->transform();
        world().instantiate(*sfxAnim, prop.position(), prop.rotation());
    }
    world().instantiate(*sfxClick, transform().position(), transform().rotation());
    // Dead only starts the panel's fade; the place stays for another second, so its update can
    // finish the half-second fade.
    destroyingTrigger->Dead();
}

namespace {
const Registration<AnimateObjectsUI> kAnimateObjectsUI("AnimateObjectsUI", [](auto& t) {
    WF_STATE(t, anims, AnimationName);
    WF_FIELDS(t, sfxClick);
    WF_STATE(t, sfxAnim, destroyingTrigger);
    WF_OPS(t, ActivateAnims);
});
}  // namespace

}  // namespace wf
