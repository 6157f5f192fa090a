#pragma once
// The stored settings of a world: opened on first use in the world's data
// folder (WorldOptions::dataDir, or the user's data folder), with its warnings
// going to the world's log and every write to the world's trace.

#include "engine/core/Module.h"
#include "engine/store/SettingsStore.h"

#include <memory>

namespace wf {

class World;

class StoreModule final : public Module {
public:
    explicit StoreModule(World& world) : world_(world) {}
    /// The store, opened now if it is not yet; throws StoreError when it cannot be opened.
    SettingsStore& store();

private:
    World& world_;
    std::unique_ptr<SettingsStore> store_;
};

/// The stored settings of a world.
SettingsStore& settingsOf(World& world);

}  // namespace wf
