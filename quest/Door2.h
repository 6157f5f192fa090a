#pragma once
// A door whose leaves swing by named clips on their legacy animations: the
// player entering its trigger volume with enough keys opens it for good.
// PickupKey2 adds the keys.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Core.h"

#include <vector>

namespace wf {

class Door2 final : public Component {
public:
    /// One leaf of the door and the clip that opens it.
    struct Doors {
        Ref<Transform> Door;        ///< the leaf; its object carries a legacy animation
        Asset<AnimationClip> Open;  ///< cross-faded to, by name, on opening
    };

    bool bl = false;                ///< runtime: already opened
    int key = 0;                    ///< runtime: keys collected for this door
    int NeedKeys = 0;               ///< keys needed
    std::vector<Doors> DoorsCount;  ///< the leaves
    Asset<Template> OpenSound;      ///< made once per leaf on opening

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
