#pragma once
// A key for a Door: the player walking into it adds 1 to the door's key count.

#include "engine/core/Core.h"
#include "quest/Door.h"

namespace wf {

class PickupKey final : public Component {
public:
    Ref<Door> MainDoor;           ///< the door credited
    Asset<Template> pickupSound;  ///< effect made where the key is taken

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
