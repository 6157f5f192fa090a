/*
 * Keeps the sound volume in the world's stored settings and hands it to the listener, so a change
 * made through store is both heard at once and found again by applyStored.
 */
#include "engine/audio/SoundVolume.h"

#include "engine/audio/AudioListener.h"
#include "engine/store/StoreModule.h"

#include <algorithm>
#include <cmath>

namespace wf {

float SoundVolume::stored(World& world) {
    StoredSettings& settings = settingsOf(world);
    // An absent key would read 0.0 and leave a fresh install silent.
    if (!settings.hasKey(kKey)) settings.setFloat(kKey, kFreshVolume);
    return settings.getFloat(kKey);
}

void SoundVolume::applyStored(World& world) {
    AudioListener::setVolume(world, stored(world));
}

void SoundVolume::store(World& world, float volume) {
    // Limited once for both uses: 1.5 is stored and applied as 1, NaN as 0.
    volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    settingsOf(world).setFloat(kKey, volume);
    AudioListener::setVolume(world, volume);
}

}  // namespace wf
