#pragma once
// A target prop that loops its attack clip with a sound each loop, dies when a
// siege projectile (an object with a Bullet) enters it, and comes back to life
// RepeatTime seconds later, without end.

#include "engine/anim/Animation.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"

namespace wf {

class EnemyLoop final : public Component {
public:
    Ref<Animation> anim;        ///< the prop's animation
    float RepeatTime = 0;       ///< seconds from death to coming back
    Asset<AnimationClip> Life;  ///< the living (attack) loop
    Asset<AnimationClip> Dead;  ///< the death clip
    bool dead = false;          ///< runtime: dead now; hits are ignored
    Asset<Template> sfxDead;    ///< death effect
    Asset<Template> sfxAttack;  ///< attack effect, once per Life length

    /// Brings the prop to life.
    void start() override;
    /// A projectile entering a live prop kills it.
    void onTriggerEnter(Collider& other) override;
    /// Plays Life and repeats the attack effect every Life length, the first after one length.
    void Ressuraction();
    /// Creates the attack effect at the prop.
    void InstSfxAttack();
};

}  // namespace wf
