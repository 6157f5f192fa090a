#pragma once
// A key for a Door2: the player walking into it adds 1 to the door's key count.

#include "engine/core/Core.h"
#include "quest/Door2.h"

namespace wf {

class PickupKey2 final : public Component {
public:
    Ref<Door2> MainDoor;          ///< the door credited
    Asset<Template> pickupSound;  ///< effect made where the key is taken

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
