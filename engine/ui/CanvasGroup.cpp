/*
 * Works out what the canvas groups on an object and its ancestors do to it together. effectOn
 * gathers the enabled groups upward, then folds them through combine from the outermost inward.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

#include <algorithm>

namespace wf {

CanvasGroup::Effect CanvasGroup::combine(const Effect& outer) const {
    const Effect base = ignoreParentGroups ? Effect{} : outer;
    return {base.alpha * std::clamp(alpha, 0.0f, 1.0f), base.interactable && interactable,
            base.blocksRaycasts && blocksRaycasts};
}

CanvasGroup::Effect CanvasGroup::effectOn(const GameObject& object) {
    // Collect upward until a group that ignores its parents, then apply from the top down.
    std::vector<const CanvasGroup*> chain;
    for (const GameObject* o = &object; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr) {
        bool stop = false;
        for (const CanvasGroup* g : o->getComponents<CanvasGroup>())
            if (g->enabled()) {
                chain.push_back(g);
                stop = stop || g->ignoreParentGroups;
            }
        if (stop) break;
    }
    Effect e;
    // The chain was filled from the inside out, hence the reverse walk. Alphas of 0.5 outside and
    // 0.8 inside give 0.4, and a switch turned off outside stays off.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) e = (*it)->combine(e);
    return e;
}

namespace {
const Registration<CanvasGroup> kGroup("CanvasGroup", [](auto& t) {
    WF_FIELDS(t, alpha, interactable, blocksRaycasts, ignoreParentGroups);
});
}  // namespace

}  // namespace wf
