#pragma once
// A sound zone: the player walking in starts a sound from its beginning at its
// start volume; walking out fades it to silence and stops it.

#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

namespace wf {

class SoundTriger final : public Component {
public:
    Ref<GameObject> Sound;  ///< carries the AudioSource to control
    float LerpTime = 1;     ///< seconds per full unit of volume when fading out

    int state = 0;            ///< runtime: 0 idle or playing, 1 fading out
    Ref<AudioSource> audioS;  ///< runtime: the AudioSource on Sound
    float startvolume = 0;    ///< runtime: that source's volume at start

    /// Finds the source on Sound and keeps its volume.
    void start() override;
    /// While fading: lowers the volume by frame time / LerpTime; once it is 0, stops the sound.
    void update() override;
    /// The player: plays from the start at the start volume, cancelling a fade.
    void onTriggerEnter(Collider& other) override;
    /// The player: starts the fade-out.
    void onTriggerExit(Collider& other) override;
};

}  // namespace wf
