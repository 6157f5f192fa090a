#pragma once
// A door opened from the on-screen key prompt (DoorKeyUI): while the player
// stands in its trigger volume the prompt addresses this door; its open
// control opens it once if the player holds the key.

#include "engine/anim/Animation.h"
#include "engine/core/Core.h"

namespace wf {

class DoorKeyUI;

class DoorKey final : public Component {
public:
    Ref<Animation> Door;            ///< the door's legacy animation
    Asset<AnimationClip> OpenClip;  ///< the opening clip
    Ref<DoorKeyUI> DoorInterface;   ///< the prompt shared by such doors
    bool Opened = false;            ///< runtime: already opened
    Asset<Template> OpenDoorSound;  ///< effect made at the door on opening

    /// Hides the prompt's panel and its no-key message.
    void start() override;
    /// The player entering a closed door points the prompt here and shows it.
    void onTriggerEnter(Collider& other) override;
    /// The player leaving hides the prompt.
    void onTriggerExit(Collider& other) override;

    /// Opens the door once: OpenClip becomes the animation's clip and plays, and the sound is made.
    void OpenDoor();
};

}  // namespace wf
