/*
 * Each click spawns a new object from the template, so no sound source is kept or restarted here.
 */
#include "flow/UiSoundClick.h"

#include "engine/core/Registry.h"

namespace wf {

void UiSoundClick::OnClick() {
    world().instantiate(*go, transform().position(), transform().rotation());
}

namespace {
const Registration<UiSoundClick> kUiSoundClick("UiSoundClick", [](auto& t) {
    WF_FIELDS(t, go);
    WF_OPS(t, OnClick);
});
}  // namespace

}  // namespace wf
