#pragma once
// The stored settings of a world: opened on first use in the world's data
// folder (WorldOptions::dataDir, or the user's data folder), with its warnings
// going to the world's log and every write to the world's trace. Writes that
// failed are tried again every StoredSettings::kRetryFrames frames.

#include "engine/core/Module.h"
#include "engine/store/StoredSettings.h"

#include <memory>

namespace wf {

class World;

class StoreModule final : public Module {
public:
    explicit StoreModule(World& world);
    StoredSettings& settings() { return settings_; }
    void endFrame(World& world) override;

private:
    StoredSettings settings_;
};

/// The stored settings of a world; never throws (see StoredSettings).
StoredSettings& settingsOf(World& world);

}  // namespace wf
