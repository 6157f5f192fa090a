/*
 * Starts a single fade routine for the level title; the name given to startRoutine matches the
 * operation listed in the registration at the end.
 */
#include "npc/StartLevelText.h"

#include "engine/core/Registry.h"
#include "npc/TextFade.h"

namespace wf {

void StartLevelText::start() {
    startRoutine("WaitAlphaFade");
}

Routine StartLevelText::WaitAlphaFade() {
    co_await fadeInHoldOut(StartText, GUILifeTime);
}

namespace {
const Registration<StartLevelText> kStartLevelText("StartLevelText", [](auto& t) {
    WF_FIELDS(t, GUILifeTime, StartText);
    WF_OPS(t, WaitAlphaFade);
});
}  // namespace

}  // namespace wf
