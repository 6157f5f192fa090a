#pragma once
// The simulation: colliders, rigid bodies and character controllers keyed by ids, stepped
// at the fixed physics tick, with an event queue and scene queries. Bullet stays inside.

#include "engine/physics/sim/ControllerHandle.h"
#include "engine/physics/sim/Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wf {

/// Owns every collider it creates. Not thread-safe: use it from the main thread only.
/// Functions taking a ColliderId throw std::out_of_range for an id that was destroyed, except
/// the is…/can… tests and destroyCollider, which accept any id.
class Simulation {
public:
    Simulation();
    ~Simulation();
    Simulation(const Simulation&) = delete;
    Simulation& operator=(const Simulation&) = delete;

    // --- Colliders -------------------------------------------------------------------------
    /// Adds a static collider (see setBody). Throws std::invalid_argument for a bad
    /// description (layer outside 0…31, negative size, broken mesh), naming what is wrong.
    ColliderId createCollider(const ColliderDesc& desc, const Pose& pose = {}, std::uint64_t user = 0);
    /// Removes a collider, its body or its controller. Pairs it was in get their exit event.
    /// Ignores ids that are already gone, so handlers may remove freely.
    void destroyCollider(ColliderId id);
    /// The id names a collider that exists (enabled or not).
    bool isValid(ColliderId id) const;
    /// The collider exists and is enabled.
    bool isAlive(ColliderId id) const;
    /// Takes the collider out of the world (false) or puts it back (true); exits as for removal.
    void setEnabled(ColliderId id, bool enabled);
    /// Moves a collider to its owner's new placement. Teleports bodies; controllers take the position only.
    void setPose(ColliderId id, const Pose& pose);
    /// The owner's placement: after a step, where the simulation put a rigid body.
    Pose pose(ColliderId id) const;
    /// Replaces shape, centre, size, trigger flag, layer and material. A mesh collider keeps its
    /// triangles when `desc.mesh` is null.
    void setDesc(ColliderId id, const ColliderDesc& desc);
    ColliderShape shape(ColliderId id) const;
    bool isTrigger(ColliderId id) const;
    int layer(ColliderId id) const;
    PhysicMaterial material(ColliderId id) const;
    void setMaterial(ColliderId id, const PhysicMaterial& material);
    std::uint64_t userData(ColliderId id) const;
    /// World-space bounding box of the collider's shape.
    void bounds(ColliderId id, Vec3& min, Vec3& max) const;

    // --- Rigid bodies ----------------------------------------------------------------------
    /// Gives the collider a rigid body, or updates the one it has (velocities are kept).
    /// Throws std::invalid_argument for mass <= 0 and for a dynamic body on a mesh collider.
    void setBody(ColliderId id, const BodyDesc& desc);
    /// Makes the collider static again.
    void removeBody(ColliderId id);
    bool hasBody(ColliderId id) const;
    /// The body's description; nullopt when the collider has none.
    std::optional<BodyDesc> bodyDesc(ColliderId id) const;
    /// Linear velocity in m/s (zero for colliders without a body).
    Vec3 velocity(ColliderId id) const;
    /// Ignored by kinematic bodies, as all the velocity and force calls are.
    void setVelocity(ColliderId id, const Vec3& velocity);
    /// Angular velocity in degrees per second about each world axis.
    Vec3 angularVelocity(ColliderId id) const;
    void setAngularVelocity(ColliderId id, const Vec3& degreesPerSecond);
    /// Pushes the body through its centre of mass; see ForceMode for units.
    void addForce(ColliderId id, const Vec3& force, ForceMode mode = ForceMode::Force);
    /// World gravity in m/s², (0, −9.81, 0) by default.
    void setGravity(const Vec3& gravity);
    Vec3 gravity() const;

    // --- Character controllers -------------------------------------------------------------
    /// Adds a controller standing at `position` (its capsule centre is position + desc.center).
    /// Throws std::invalid_argument for a bad description.
    ControllerHandle createController(const CharacterControllerDesc& desc, const Vec3& position,
                                      std::uint64_t user = 0);
    /// The controller whose capsule `id` is; an invalid handle for other colliders.
    ControllerHandle controller(ColliderId id);

    // --- Simulation and events -------------------------------------------------------------
    /// Advances the simulation by dt seconds (normally Time::kFixedDeltaTime) and queues the step's
    /// events: trigger entries, stays, exits, then collision entries and exits, each group
    /// ordered by the pair's ids.
    void step(float dt = Time::kFixedDeltaTime);
    /// Takes the next event with at least one side that can receive it; false when none is
    /// left. Safe to call while handlers remove or switch off colliders.
    bool pollEvent(PhysicsEvent& event);
    /// Whether side 0 (a) or 1 (b) of an event may still receive it: that collider is alive
    /// and has not been removed or switched off since the event was queued. Check it right
    /// before each delivery, since an earlier handler may have removed the collider.
    bool canReceive(const PhysicsEvent& event, int side) const;
    /// Events queued and not yet taken.
    std::size_t pendingEvents() const;

    // --- Queries -----------------------------------------------------------------------------
    /// Nearest hit along a ray (direction need not be unit length). A ray that starts inside
    /// a collider does not hit it; mesh triangles are hit from the front only.
    std::optional<QueryHit> raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = kInfiniteDistance,
                                    std::uint32_t layerMask = kDefaultRaycastLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide) const;
    /// Every collider along the ray, nearest first, one hit per collider.
    std::vector<QueryHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = kInfiniteDistance,
                                     std::uint32_t layerMask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide) const;
    /// Nearest hit on the segment from `start` to `end`.
    std::optional<QueryHit> linecast(const Vec3& start, const Vec3& end,
                                     std::uint32_t layerMask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide) const;
    /// Every collider whose shape touches the sphere, ordered by id.
    std::vector<ColliderId> overlapSphere(const Vec3& center, float radius,
                                          std::uint32_t layerMask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Collide) const;
    /// The same into `out` (cleared first): once it has grown, repeated queries allocate nothing.
    void overlapSphere(const Vec3& center, float radius, std::vector<ColliderId>& out,
                       std::uint32_t layerMask = kAllLayers,
                       QueryTriggers triggers = QueryTriggers::Collide) const;
    /// Ray from the camera's position through a screen point (pixels, origin top-left, y down).
    static Ray screenPointToRay(const RayCamera& camera, const Vec2& screenPoint);

    struct Impl;
    /// Internals, for the controller handle and for benchmarks comparing with raw Bullet.
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace wf
