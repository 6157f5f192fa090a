/*
 * Walks its object around a closed list of waypoints, one step per frame. The arrival test comes
 * first, so the step and the turn that follow already head for the new waypoint in the frame of
 * arrival.
 */
#include "npc/NpcWaypoints.h"

#include "engine/anim/Animation.h"
#include "engine/core/Registry.h"

namespace wf {

void NpcWaypoints::update() {
    if (waypoints.size() < 2) return;
    Transform& self = transform();
    const int count = int(waypoints.size());
    // The remainder closes the route: with 3 waypoints, index 2 moves on to (2 + 1) % 3 = 0.
    if (approxEqual(self.position(), waypoints[size_t(currentRoutePoint)]->position()))
        currentRoutePoint = (currentRoutePoint + 1) % count;
    const Vec3 target = waypoints[size_t(currentRoutePoint)]->position();
    const float dt = time().deltaTime;
    self.setPosition(moveTowards(self.position(), target, speed * dt));
    // Standing on the waypoint gives a zero direction, whose look rotation is the identity.
    self.setRotation(slerp(self.rotation(), lookRotation(target - self.position()), dt * RotationSpeed));
    getComponent<Animation>()->play(movement->name);
}

namespace {
const Registration<NpcWaypoints> kNpcWaypoints("NpcWaypoints", [](auto& t) {
    WF_FIELDS(t, waypoints, speed, RotationSpeed);
    WF_STATE(t, currentRoutePoint);
    WF_FIELDS(t, movement);
});
}  // namespace

}  // namespace wf
