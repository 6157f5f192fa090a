/*
 * Works only through the world's modules and keeps no state, which is why the registration lists
 * no fields.
 */
#include "flow/SoundSettings.h"

#include "engine/audio/SoundVolume.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"

namespace wf {

void SoundSettings::start() {
    SoundVolume::applyStored(world());
    inputOf(world()).setCursorLockState(CursorLockMode::Locked);
}

void SoundSettings::update() {
    Input& input = inputOf(world());
    if (input.getKeyDown(KeyCode::Escape)) {
        world().loadScene(0);
        // The load waits for the end of the frame, so this line still runs.
        input.setCursorLockState(CursorLockMode::None);
    }
}

namespace {
const Registration<SoundSettings> kSoundSettings("SoundSettings", [](auto&) {});
}  // namespace

}  // namespace wf
