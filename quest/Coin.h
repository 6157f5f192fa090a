#pragma once
// A coin pickup: the player walking into its trigger volume raises the coin
// counter of NeededItems by 1, leaves an effect and removes the coin.

#include "engine/core/Core.h"

namespace wf {

class Coin final : public Component {
public:
    Asset<Template> PrefTr;  ///< effect made where the coin is taken (a sound or a sparkle)

    void onTriggerEnter(Collider& other) override;
};

}  // namespace wf
