#pragma once
// The seventeen siege targets `Human5` … `PR3`: hit by a projectile (tag
// "cub"), a target plays its own death clip, stops, turns "Dead" and is removed
// `Lifetime` seconds later; ten of them walk forward until then. One class
// registered under each member's name; the members differ only in their death
// clip and whether they move (table in SiegeTarget.cpp).

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace wf {

class SiegeTarget final : public Component {
public:
    /// One member of the family.
    struct Member {
        const char* name;
        bool moves;             ///< walks forward until hit
        const char* deathClip;  ///< clip of its own Animation played when hit
    };
    /// Every member, in a fixed order.
    static const std::vector<Member>& members();

    float Lifetime = 0;   ///< seconds from the hit to the removal of the object
    float MoveSpeed = 0;  ///< movers: forward speed, units per second
    bool die = false;     ///< runtime: it has been hit

    /// Dead: tags the object "Dead" and does nothing else. Alive movers walk forward.
    void update() override;
    /// A "cub" projectile entering an alive target kills it once.
    void onTriggerEnter(Collider& other) override;

    /// The member this component was made as.
    const Member& member() const;
};

}  // namespace wf
