/*
 * Shows a hint in a UI text that awake has made transparent, so nothing is seen before the first
 * entry. Each accepted entry rewrites the lines before starting the fade.
 */
#include "npc/TriggerTextUI.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "npc/TextFade.h"

namespace wf {

void TriggerTextUI::awake() {
    TextUI->crossFadeAlpha(0, 0);
}

void TriggerTextUI::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("Player") || textEnd) return;
    TextUI->text = joinLines(text);
    startRoutine("WaitAlphaFade");
    // Set as the showing starts, not when it ends, so coming back in during the fade is already
    // ignored.
    if (EndedText) textEnd = true;
}

Routine TriggerTextUI::WaitAlphaFade() {
    co_await fadeInHoldOut(TextUI, GUILifeTime);
}

namespace {
const Registration<TriggerTextUI> kTriggerTextUI("TriggerTextUI", [](auto& t) {
    WF_FIELDS(t, GUILifeTime, text, TextUI, EndedText);
    WF_STATE(t, textEnd);
    WF_OPS(t, WaitAlphaFade);
});
}  // namespace

}  // namespace wf
