#pragma once
// The physics module: runs the simulation in the frame and answers queries.
//
// Each physics tick, after the fixedUpdates: the colliders' field and transform changes are
// applied, the world steps 0.02 s, dynamic bodies' poses are written back to their
// transforms, and the step's events go out in a fixed order — trigger entries, stays, exits,
// then collision entries — to every component of the object on each side (disabled ones
// too) through World::callHook. onTriggerEnter/Stay/Exit get the other side's collider,
// onCollisionEnter a Collision about the other side. Events need a Rigidbody or a
// CharacterController on at least one side. A side whose object was removed, switched off
// or asked to be removed by an earlier handler gets no further events that step; a collider
// that leaves the world gives each pair it was in one exit (to the side that stays), at once.
//
// Queries see colliders where their objects are now, on their objects' layers (other field
// changes apply at the next step, or at once with syncTransforms()). Trigger volumes are hit by default; the
// default layer mask is every layer but 2 ("Ignore Raycast").
//
// The module watches the transforms of its colliders and of their parents: a move, a reparenting
// or a layer change puts the colliders on and below that object on a list of colliders to bring up
// to date, and queries and controller moves update only those. Each step also compares every
// collider's designer fields with the ones last applied, since game code may set them directly.

#include "engine/core/Math.h"
#include "engine/core/Module.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/sim/Simulation.h"
#include "engine/physics/sim/Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wf {

class World;
class Transform;

/// A query's hit on a collider component.
struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  ///< unit, facing the ray's origin
    float distance = 0;    ///< from the ray's origin
    Collider* collider = nullptr;

    /// The transform of the collider hit.
    Transform& transform() const;
};

class Physics final : public Module, private TransformWatcher {
public:
    explicit Physics(World& world);
    ~Physics() override;
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // --- Queries -----------------------------------------------------------------------------
    /// Nearest hit along a ray (direction need not be unit length); a ray starting inside a
    /// collider does not hit it.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = kInfiniteDistance,
                                      std::uint32_t layerMask = kDefaultRaycastLayers,
                                      bool hitTriggers = true) const;
    /// Every collider along the ray, nearest first, one hit each.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = kInfiniteDistance,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       bool hitTriggers = true) const;
    /// Nearest hit on the segment from `start` to `end`.
    std::optional<RaycastHit> linecast(const Vec3& start, const Vec3& end,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       bool hitTriggers = true) const;
    /// Every collider touching the sphere, in a fixed order (by simulation id).
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius,
                                         std::uint32_t layerMask = kAllLayers, bool hitTriggers = true) const;
    /// The same into `out` (cleared first): once it has grown, repeated queries allocate nothing.
    void overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                       std::uint32_t layerMask = kAllLayers, bool hitTriggers = true) const;
    /// Ray from a camera pose (looking along its +z) through a screen point (pixels, origin
    /// top-left); `fovDegrees` is the vertical field of view.
    Ray screenPointToRay(const Vec3& camPos, const Quat& camRot, float fovDegrees, Vec2 screenSize,
                         Vec2 point) const;

    // --- World -------------------------------------------------------------------------------
    /// Gravity in m/s², (0, −9.81, 0) unless changed.
    Vec3 gravity() const;
    void setGravity(const Vec3& gravity);
    /// Applies every collider's field and transform changes now (done before each step, query
    /// and controller move, so game code rarely needs it).
    void syncTransforms();
    /// Colliders in the world now.
    std::size_t colliderCount() const { return colliders_.size(); }
    /// Colliders that moved, changed layer or role since they were last brought up to date.
    std::size_t pendingColliderCount() const { return dirty_.size(); }
    /// The simulation underneath, for tools and benchmarks.
    Simulation& simulation() { return sim_; }

    void physicsStep(World& world) override;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;

    /// Each list of colliders keeps every entry's index in the entry (`slot`): constant-time
    /// additions and removals (the last entry takes the removed one's place).
    static void addTo(std::vector<Collider*>& list, std::size_t ColliderBinding::*slot, Collider& c);
    static void removeFrom(std::vector<Collider*>& list, std::size_t ColliderBinding::*slot, Collider& c);

    void transformChanged(Transform& t) override;
    /// Puts the listed colliders on `t`'s object, and on the watched objects below it, on the dirty list.
    void markBelow(Transform& t);
    void markDirty(Collider& c);
    void clean(Collider& c);
    /// Records the chain `t` sits in and watches every transform of it.
    void snapshot(ColliderBinding::Chain& chain, Transform& t);
    /// Sets `c`'s transform (set(Transform&)) to the pose the simulation has for it: only the other
    /// colliders on and below its object need bringing up to date.
    template <class Set>
    void place(Collider& c, Set&& set);

    void enter(Collider& c);
    void leave(Collider& c);
    void forget(Collider& c);
    void takeOut(Collider& c);
    void addBody(Rigidbody& body);
    /// The collider simulated for `body` after bringing it up to date, or null.
    Collider* simulatedCollider(Rigidbody& body);
    void removeBody(Rigidbody& body);
    /// A collider or Rigidbody came or went: the colliders on `object` (and, with `below`, on the
    /// objects under it) decide their role again at their next sync.
    void unbind(GameObject& object, bool below);
    /// Keeps `dynamic_` to the colliders whose poses the simulation writes back.
    void relist(Collider& c);
    /// Brings one collider's simulation copy up to date with its fields and transform.
    void sync(Collider& c);
    /// Asks for what sync() reads of a collider that did not change, without waiting for it.
    static void prefetchCheck(const Collider* c);
    void bind(Collider& c);
    /// `desc` (from `c`'s fields) and `c`'s body and controller fields are the ones last applied.
    bool applied(Collider& c, const ColliderDesc& desc);
    std::string apply(Collider& c, const ColliderDesc& desc, bool moved);
    void applyBody(Collider& c);
    void applyController(CharacterController& cc, bool moved);
    /// Logs `error` for the collider unless it is the one logged last (`last`).
    void report(Collider& c, std::string& last, const std::string& error);
    void writeBack();
    void moveFreeBodies();
    /// Delivers the queued events, unless a delivery is under way (it takes them too).
    void flushEvents();
    void deliver(const PhysicsEvent& e, int side);
    unsigned moveController(CharacterController& cc, const Vec3& motion);
    void controllerHit(CharacterController& cc, const ControllerHit& hit);
    RaycastHit toHit(const QueryHit& h) const;
    /// The user value the simulation knows `c` by, made on first use.
    std::uint64_t userOf(Collider& c);
    /// The collider component behind a simulation user value; null once that component is gone.
    Collider* colliderFrom(std::uint64_t user) const;
    /// Frees `c`'s user value: its memory goes.
    void releaseUser(Collider& c);
    /// Bounds a collider not listed yet will have once it enters (asked for by a component woken
    /// before it): a throwaway copy of its shape at its pose. False when its fields are unusable.
    bool boundsBeforeEntering(const Collider& c, Vec3& min, Vec3& max);
    /// Brings the colliders on the dirty list up to date (fields included).
    void syncPoses();
    // Queries are logically const: they see the colliders where their objects are now.
    void syncIfNeeded() const { const_cast<Physics*>(this)->syncPoses(); }

    World& world_;
    Simulation sim_;
    std::vector<Collider*> colliders_;  ///< in the world, in the order they entered
    std::vector<Rigidbody*> bodies_;    ///< enabled Rigidbodies, for the ones without a collider
    std::vector<Collider*> dirty_;      ///< listed colliders to bring up to date before the next query
    std::vector<Collider*> dynamic_;    ///< listed colliders simulated as dynamic bodies
    Collision collision_;               ///< the event being delivered, kept to reuse its memory
    bool dispatching_ = false;
    struct UserSlot {
        Collider* collider = nullptr;
        std::uint32_t generation = 1;  ///< never 0, so no user value is 0
    };
    std::vector<UserSlot> users_;
    std::vector<std::uint32_t> freeUsers_;
    mutable std::vector<ColliderId> overlapIds_;  ///< overlapSphere's scratch, kept to reuse its memory
};

/// The physics module of `world`.
Physics& physicsOf(World& world);

}  // namespace wf
