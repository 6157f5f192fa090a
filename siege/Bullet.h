#pragma once
// The siege projectile: sounds its hits and counts every hit on a target
// tagged "Human" in the kill counter of GameSettings.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"

namespace wf {

class Bullet final : public Component {
public:
    Asset<Template> humanAudioHit1;  ///< sound object for a hit on "Human", one of two
    Asset<Template> humanAudioHit2;
    Asset<Template> stoneAudioHit1;  ///< sound object for a hit on "Stone", one of two
    Asset<Template> stoneAudioHit2;

    int numberHuman = 0;  ///< runtime: the last choice of human hit sound, 0 or 1
    int numberStone = 0;  ///< runtime: the last choice of stone hit sound, 0 or 1

    /// Entering a "Human": one of its two sounds at the projectile, and the kill counter + 1.
    void onTriggerEnter(Collider& other) override;
    /// Striking "Stone": one of its two sounds at the projectile; no count.
    void onCollisionEnter(const Collision& collision) override;
};

}  // namespace wf
