#pragma once
// Plays a list of soundtrack clips one after another, in list order, and
// starts over at the end, for as long as the scene lives.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

#include <vector>

namespace wf {

class MusicManager final : public Component {
public:
    std::vector<Asset<AudioClip>> SoundtrackLib;  ///< the playlist, in order
    std::vector<Asset<AudioClip>> activLib;  ///< clips still to play this pass; scene data may pre-fill it
    Ref<AudioSource> audioSource;            ///< the music player

    /// Appends the whole playlist to the queue, after whatever it already holds.
    void start() override;
    /// While the player is silent: refills an empty queue from the playlist, then plays the first
    /// queued clip and drops it from the queue. An empty playlist with an empty queue plays nothing.
    void update() override;
};

}  // namespace wf
