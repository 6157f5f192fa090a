/*
 * Gives a world its one StoredSettings: settingsOf hands it out, and endFrame retries unsaved
 * writes whenever the frame count is a multiple of 60.
 */
#include "engine/store/StoreModule.h"

#include "engine/core/World.h"

namespace wf {

namespace {
const ModuleRegistration<StoreModule> kStoreModule(5);
}  // namespace

StoreModule::StoreModule(World& world) : settings_(world, world.options().dataDir) {}

void StoreModule::endFrame(World& world) {
    if (world.time().frameCount % StoredSettings::kRetryFrames == 0) settings_.retry();
}

StoredSettings& settingsOf(World& world) {
    return world.module<StoreModule>().settings();
}

}  // namespace wf
