#pragma once
// The stored sound volume, shared by everything that applies it as the listener
// volume and by the menu's volume control.

namespace wf {

class World;

struct SoundVolume {
    /// Stored-settings key of the volume (float, 0 silent … 1 full).
    static constexpr const char* kKey = "SliderSound";
    /// Volume of a store that has never held one; written on the first read.
    static constexpr float kFreshVolume = 1.0f;

    /// The stored volume; stores kFreshVolume first when the key was never written.
    static float stored(World& world);
    /// Sets the global listener volume to the stored volume.
    static void applyStored(World& world);
    /// Stores `volume` clamped to 0…1 and applies it as the listener volume.
    static void store(World& world, float volume);
};

}  // namespace wf
