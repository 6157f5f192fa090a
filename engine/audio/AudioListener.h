#pragma once
// Marks the object that hears the scene (usually the main camera). Sound is not placed in space,
// so the listener carries no settings of its own; the global listener volume belongs to the
// world's audio module and is reached through the static accessors.

#include "engine/core/Component.h"

namespace wf {

class World;

class AudioListener final : public Component {
public:
    /// Global listener volume of `world`, 0…1 (0 silent, 1 full).
    static float volume(World& world);
    /// Sets it, clamped to 0…1 (non-finite reads as 0); it outlives scene loads.
    static void setVolume(World& world, float volume);
};

}  // namespace wf
