#pragma once
// A door whose leaves are driven by their animators' bool "Open": the player
// entering its trigger volume with enough keys opens it, leaving closes it.
// PickupKey adds the keys. With NeedKeys 0 it works from the start.

#include "engine/core/Core.h"

#include <vector>

namespace wf {

class Door final : public Component {
public:
    /// One leaf of the door.
    struct Doors {
        Ref<Transform> Door;  ///< the leaf; its object carries an animator with the bool "Open"
    };

    int key = 0;                    ///< runtime: keys collected for this door
    int NeedKeys = 0;               ///< keys needed
    std::vector<Doors> DoorsCount;  ///< the leaves
    Asset<Template> OpenSound;      ///< made once per leaf on opening; may be empty
    Asset<Template> CloseSound;     ///< made once per leaf on closing; may be empty

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    void swing(Collider& other, bool open, const Asset<Template>& sound);
};

}  // namespace wf
