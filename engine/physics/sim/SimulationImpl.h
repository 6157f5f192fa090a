#pragma once
// Internals of Simulation, shared by its source files and by benchmarks that compare with
// raw Bullet on the same world. Not part of the engine's public interface.

#include "engine/physics/sim/ContactTracker.h"
#include "engine/physics/sim/ControllerHandle.h"
#include "engine/physics/sim/QueryBroadphase.h"
#include "engine/physics/sim/Simulation.h"
#include "engine/physics/sim/Types.h"
#include "engine/physics/sim/UprightCast.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace wf {

/// How a collider takes part in the simulation; decides which pairs Bullet considers at all.
enum class BodyKind : std::uint8_t { Static, Kinematic, Dynamic, Controller };

/// Triangles of a mesh collider in its owner's unscaled local space.
struct MeshCollision {
    btTriangleMesh triangles{true, false};
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    std::vector<btVector3> faceNormals;  ///< unit, facing the front (clockwise side)
};

struct ControllerState {
    CharacterControllerDesc desc;
    Vec3 position{0, 0, 0};
    unsigned flags = CollidedNone;
    Vec3 velocity{0, 0, 0};
    /// Shared, so a move keeps the hook it calls alive without copying it (a copy may allocate).
    std::shared_ptr<const ControllerHandle::ContactHook> hook;
    std::unique_ptr<btCapsuleShape> sweepShape;  ///< the capsule grown by the skin
    UprightCapsule body;                         ///< the capsule's size
    UprightCapsule swept;                        ///< the size of the capsule grown by the skin
    std::uint64_t checkedStamp = 0;              ///< world stamp when overlaps were last resolved
    bool recoverFromAll = true;  ///< teleported or resized: test every neighbour, not just movers
    int hookDepth = 0;
    bool destroyPending = false;
};

struct ColliderRecord;

/// What one controller move may touch, gathered once for the box its sweeps stay in, so the
/// sweeps of the move test this list instead of walking the broadphase and mesh trees each.
struct SweepCandidates {
    /// A mesh triangle in its collider's local (scaled) space, with its unit normal and bounds.
    struct Triangle {
        btVector3 corner[3];
        btVector3 normal;
        btVector3 lo, hi;
        int part = 0, index = 0;
    };
    /// A collider that may block the move, as the broadphase's grid handed it over.
    struct Candidate {
        const btCollisionObject* object = nullptr;
        const ColliderRecord* record = nullptr;  ///< null for objects not made here
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};      ///< its world box
        int id = 0;                              ///< broadphase id, for a fixed order
    };
    /// A mesh collider and its run of triangles in `triangles`.
    struct Mesh : Candidate {
        std::size_t first = 0, count = 0;
    };
    /// A candidate that is not a mesh, with its shape as a rounded box where the controller's
    /// own cast covers it (`upright`), else left to Bullet's convex cast.
    struct Solid : Candidate {
        bool upright = false;
        UprightTarget target;
    };
    std::vector<Solid> solids;
    std::vector<Mesh> meshes;
    std::vector<Triangle> triangles;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};  ///< world box the lists cover
};

struct ColliderRecord {
    ColliderId id;
    std::uint64_t user = 0;
    ColliderDesc desc;  ///< mesh pointer cleared after the copy
    Pose pose;
    bool enabled = true;
    bool inWorld = false;
    BodyKind kind = BodyKind::Static;
    std::uint64_t stamp = 0;  ///< world stamp of the last change of place or shape
    /// The shape as controllers sweep against it (`upright`: their own cast covers it), kept
    /// up to date by every placing of a collider that only moves when placed (all but dynamic
    /// bodies), so a move need not read the object and its shape.
    UprightTarget target;
    bool upright = false;
    std::uint32_t gridEntry = 0;  ///< its entry in the broadphase's grid, while in the world
    std::unique_ptr<MeshCollision> mesh;
    std::unique_ptr<btCollisionShape> ownedShape;
    btCollisionShape* shape = nullptr;
    btVector3 offset{0, 0, 0};  ///< shape centre relative to the owner, in owner axes, scaled
    std::unique_ptr<btCollisionObject> object;
    std::optional<BodyDesc> body;
    btVector3 preStepVelocity{0, 0, 0};
    /// In the record, not beside it: a move reads both, one right after the other.
    std::optional<ControllerState> controller;

    void updateTarget() {
        if (!object) {
            upright = false;
        } else if (controller) {
            // Upright by construction: no need to look at the shape.
            target = uprightTarget(controller->body, object->getWorldTransform().getOrigin());
            upright = true;
        } else {
            upright = uprightTarget(*object->getCollisionShape(), object->getWorldTransform(), target);
        }
    }
    /// The Bullet body, or null; the object may lag the description while it is rebuilt.
    btRigidBody* rigid() const { return object ? btRigidBody::upcast(object.get()) : nullptr; }
    bool isTrigger() const { return desc.isTrigger; }
};

inline btVector3 toBt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

inline ColliderRecord* recordOf(const btCollisionObject* object) {
    return object ? static_cast<ColliderRecord*>(object->getUserPointer()) : nullptr;
}

struct Simulation::Impl final : ContactTracker::Colliders {
    /// Decides which broadphase pairs exist: none between two things that never move, none
    /// between solids unless one is dynamic. Objects not made here fall back to Bullet's masks.
    struct PairFilter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    /// Runs Bullet's narrowphase in two passes per step: solids inside stepSimulation, and
    /// trigger pairs afterwards against the final poses.
    struct Dispatcher : btCollisionDispatcher {
        explicit Dispatcher(btCollisionConfiguration* config, Impl* impl);
        Impl* impl;
        bool triggerPass = false;
        static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info);
    };

    /// Sets each contact's friction and restitution from both materials right before solving.
    struct DynamicsWorld : btDiscreteDynamicsWorld {
        DynamicsWorld(Dispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                      btCollisionConfiguration* c);
        void solveConstraints(btContactSolverInfo& info) override;
        /// Contacts Bullet made ahead of fast bodies this step; they answer collisions too.
        const btAlignedObjectArray<btPersistentManifold*>& predictiveManifolds() const {
            return m_predictiveManifolds;
        }

        /// Bullet's bounds pass, which looks at every object, over `mayMove()` only: the same
        /// objects in the same order, since still colliders made here are never active and
        /// controllers bring their bounds up to date whenever they are placed.
        void updateAabbs() override;
        /// Bullet's pass over every object for kinematic bodies' velocities, over `mayMove()`.
        void saveKinematicState(btScalar timeStep) override;
        void addCollisionObject(btCollisionObject* object, int group, int mask) override;
        void removeCollisionObject(btCollisionObject* object) override;
        void removeRigidBody(btRigidBody* body) override;
        /// Every object but the still colliders and the controllers made here, in the world's
        /// order.
        const std::vector<btCollisionObject*>& mayMove();

    private:
        /// Bullet's island bookkeeping, which passes over every object twice a step, over
        /// `mayMove()`: the same islands, since what it leaves out never changes its marks.
        struct Islands : btSimulationIslandManager {
            explicit Islands(DynamicsWorld& world) : world(world) {}
            void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override;
            void storeIslandActivationState(btCollisionWorld* colWorld) override;
            DynamicsWorld& world;
        };

        std::vector<btCollisionObject*> mayMove_;
        bool mayMoveStale_ = true;  ///< objects came or went since the list was made
        Islands islands_{*this};
    };

    struct Slot {
        std::uint32_t generation = 1;
        std::uint32_t epoch = 0;  ///< bumped when the collider is switched off or removed
        std::unique_ptr<ColliderRecord> record;
    };

    explicit Impl(Simulation& owner);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    Simulation& owner;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    QueryBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;
    PairFilter pairFilter;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
    std::vector<ColliderRecord*> movers;  ///< colliders with a dynamic body, in creation order
    /// Triggers and dynamic bodies in the world, in creation order: the only colliders a
    /// character controller has broadphase pairs with.
    std::vector<ColliderRecord*> controllerPartners;
    std::uint64_t stamp = 1;
    ContactTracker tracker;
    btSphereShape querySphere{1.0f};
    btCollisionObject queryObject;
    btManifoldArray triggerManifolds;

    ColliderRecord* find(ColliderId id) const;
    ColliderRecord& get(ColliderId id) const;  ///< throws std::out_of_range
    std::uint32_t epochOf(ColliderId id) const override;
    bool isLive(ColliderId id) const override;
    ColliderRecord& allocate(std::uint64_t user);
    void release(ColliderRecord& r);

    void buildShape(ColliderRecord& r);
    void buildObject(ColliderRecord& r);
    /// Puts an enabled collider into Bullet.
    void attach(ColliderRecord& r);
    /// Takes it out of Bullet without ending its pairs (for rebuilds).
    void detach(ColliderRecord& r);
    /// Takes it out of the world for good or until re-enabled: its pairs get their exit events
    /// and events queued for it are no longer delivered.
    void extract(ColliderRecord& r);
    /// Rebuilds the Bullet object after a change of shape, body or trigger flag.
    void rebuild(ColliderRecord& r);
    btTransform shapeTransform(const ColliderRecord& r) const;
    void placeObject(ColliderRecord& r);
    /// Wakes sleeping dynamic bodies touching a solid collider's bounds where it is now: they
    /// would rest on (or inside) it when it moves or goes away.
    void wakeBodiesAround(const ColliderRecord& r);
    void touch(ColliderRecord& r) { r.stamp = ++stamp; }
    /// Rebuilds `movers` and `controllerPartners` after a dynamic body or trigger came or went.
    void refreshLists();

    /// Surface normal for slope tests: the triangle's or box face's normal when the contact
    /// lies on a face, facing `contactNormal`; `onFace` tells whether it did.
    btVector3 surfaceNormal(const ColliderRecord& r, const btVector3& contactNormal, int triangle,
                            bool& onFace) const;
    /// Upward normal of a face meeting at an edge the controller stands on: the most upward
    /// box face through `point`, or the triangle's when it faces up; straight up otherwise.
    btVector3 ledgeNormal(const ColliderRecord& r, const btVector3& point, int triangle) const;

    ColliderId createRecord(const ColliderDesc& desc, const Pose& pose, std::uint64_t user,
                            const CharacterControllerDesc* controller);
    Vec3 velocityOf(const ColliderRecord& r, bool beforeStep) const;

    // Character controllers (ControllerMove.cpp).
    unsigned moveController(ColliderRecord& r, const Vec3& displacement, float deltaTime);
    /// Reused by every move, so a steady walk allocates nothing; free again once a move ends.
    SweepCandidates sweepCandidates;
    void setControllerPosition(ColliderRecord& r, const Vec3& position);
    /// Brings a placed controller's broadphase bounds up to date. Its new pairs can only be with
    /// the few `controllerPartners`, so those are tested directly instead of Bullet colliding
    /// the moved leaf with both of its trees, full of still colliders and other controllers.
    /// `moved` is how far it just went: its leaf reaches further that way.
    void updateControllerBounds(ColliderRecord& r, const btVector3& moved = btVector3(0, 0, 0));
    void setControllerDesc(ColliderRecord& r, const CharacterControllerDesc& desc);

    void applyMaterials();
    void collectCollisions();
    void collectTriggers();
    void nearTriggerPair(btBroadphasePair& pair, const btDispatcherInfo& info);

    /// Clips the ray [0, length] to the world's bounds; false when it misses them.
    bool clipRay(const btVector3& from, const btVector3& dir, float& t0, float& t1) const;
    QueryHit makeHit(const btCollisionObject* object, const btVector3& point, const btVector3& normal,
                     float distance) const;
};

}  // namespace wf
