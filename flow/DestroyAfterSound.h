#pragma once
// Removes a spawned one-shot sound object once its clip has had time to play.
// Registered as "DestroyAfterSound" and "DestroyThisAfterSound", which behave alike.

#include "engine/core/Component.h"

namespace wf {

class DestroyAfterSound final : public Component {
public:
    /// Schedules the removal of this object after the length, in seconds of game time, of the
    /// clip of the AudioSource on it.
    void start() override;
};

}  // namespace wf
