#pragma once
// The on-screen key prompt of DoorKey doors. Its controls call OpenDoor,
// DisableUI and OnClickSound. The key (HaveKey) is not used up: it opens
// every door that shares the prompt.

#include "engine/core/Core.h"

namespace wf {

class DoorKey;

class DoorKeyUI final : public Component {
public:
    Ref<DoorKey> DK;              ///< runtime: the door whose volume the player entered last
    bool HaveKey = false;         ///< the player holds the key (KeySkill sets it)
    Ref<GameObject> SelectUI;     ///< the prompt panel with the open control
    Ref<GameObject> HaventKeyGO;  ///< the message shown when the key is missing
    Asset<Template> SfxClick;     ///< click sound made at the prompt

    /// With the key, opens DK; without it, shows HaventKeyGO.
    void OpenDoor();
    /// Hides HaventKeyGO and SelectUI.
    void DisableUI();
    /// Makes SfxClick at the prompt object's position and rotation.
    void OnClickSound();
};

}  // namespace wf
