#pragma once
// A background walker: walks forever around a closed route of waypoints at a
// constant speed, turning smoothly toward the waypoint ahead and playing its
// walking clip all the time. It does not react to the player.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Core.h"

#include <vector>

namespace wf {

class NpcWaypoints final : public Component {
public:
    std::vector<Ref<Transform>> waypoints;  ///< the route, in walking order; closed from last to first
    float speed = 1;                        ///< units per second
    float RotationSpeed = 1;                ///< turning rate factor, per second
    int currentRoutePoint = 0;              ///< runtime: index of the waypoint being approached
    Asset<AnimationClip> movement;          ///< walking clip, played by name on this object's Animation

    /// With two waypoints or more: moves on to the next waypoint once standing on this one, steps
    /// toward it without overshooting, turns toward it (pitching on slopes) and plays the clip.
    void update() override;
};

}  // namespace wf
