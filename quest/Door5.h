#pragma once
// A gate that swings when an object tagged "yer" stays in its trigger volume:
// the hinge's legacy animation plays its default clip once, with the door
// sound running as long as the swing.

#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

namespace wf {

class Door5 final : public Component {
public:
    Ref<AudioSource> soundDoor;  ///< played from the swing's start to its end
    Ref<GameObject> axis;        ///< the hinge; its legacy animation's default clip swings the gate
    bool _open = false;          ///< runtime: the gate has swung

    /// Stops the sound once the swing has ended.
    void update() override;
    /// Tested at every physics step: a "yer" object inside swings the gate, once.
    void onTriggerStay(Collider& other) override;
};

}  // namespace wf
