#pragma once
// Base of every collider component. A collider takes part in the simulation while it is
// enabled on an active object: it enters in onEnable and leaves in onDisable (leaving ends its
// trigger and collision pairs, each with one exit). Its layer is its object's layer; its pose
// is the object's world position and rotation, and the object's lossy scale scales its shape.
//
// The designer fields may be changed by game code at any time: the physics module applies them
// before each physics step (and in Physics::syncTransforms()). Moves of the object or of a
// parent, and changes of its layer, apply before each query and controller move too. A Rigidbody on the same
// object makes the collider move under forces (or, kinematic, with its object); a collider below an object
// with a Rigidbody is carried along as kinematic.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/sim/Types.h"

#include <array>
#include <string>

namespace wf {

class Physics;
class Transform;

/// What the physics module keeps on each collider; not designer data.
struct ColliderBinding {
    /// Static: no body. Body: the one collider its Rigidbody simulates. Carried: kinematic, moved
    /// with its object (a second collider of a body, or one below a body's object).
    enum class Role : std::uint8_t { Static, Body, Carried };

    // What the check of every collider at every step reads comes first, in as few cache lines
    // as it fits: in a large level that check would otherwise stream every collider's whole
    // binding through the cache.
    bool listed = false;   ///< enabled on an active object: the module keeps it up to date
    bool inWorld = false;  ///< enabled in the simulation
    bool dirty = false;    ///< on the module's list of colliders to bring up to date
    bool bound = false;    ///< role and body decided for the present components
    bool hasBody = false;  ///< the simulation gave it a rigid body
    bool dynamic = false;  ///< on the module's list of dynamic bodies
    bool alone = false;    ///< the only collider of its object in the world
    Role role = Role::Static;
    std::uint64_t group = 0;  ///< parts of one body (or of one controller's object) never meet
    ColliderDesc desc;        ///< as last applied
    BodyDesc bodyDesc;        ///< as last applied, while hasBody
    Ref<Rigidbody> body;      ///< the Rigidbody it belongs to (own object or a parent)
    /// The object's transform and its parents, with the versions the pose was read at.
    struct Chain {
        static constexpr int kMaxDepth = 8;  ///< deeper objects re-read their pose at each sync
        int depth = 0;                       ///< 0: not read yet
        std::array<const Transform*, kMaxDepth> links{};
        std::array<unsigned long, kMaxDepth> versions{};
    } chain;

    ColliderId id;                ///< in the simulation; null while never entered
    std::uint64_t user = 0;       ///< what the simulation knows it by (Physics::userOf); 0 while none
    std::size_t slot = 0;         ///< index in the module's list of colliders in the world
    std::size_t dirtySlot = 0;    ///< index in the dirty list
    std::size_t dynamicSlot = 0;  ///< index in the list of dynamic bodies
    Pose pose;                    ///< as last applied
    std::string lastError;        ///< why it is out of the world; logged once until it changes
    std::string lastBodyWarning;  ///< the same for its Rigidbody's settings
};

class Collider : public Component {
public:
    // Designer fields, in registration order.
    bool isTrigger = false;          ///< reports overlaps through trigger events, never blocks
    Vec3 center{0, 0, 0};            ///< shape centre in the object's local space
    Asset<PhysicMaterial> material;  ///< asset type "PhysicMaterial"; none: the default material

    /// The material in use: the asset's values, or the default (0.6, 0.6, 0) when none is set.
    const PhysicMaterial& physicMaterial() const;
    /// The Rigidbody that moves this collider: on its object, else on the nearest parent; empty for none.
    Ref<Rigidbody> attachedRigidbody() const;
    /// World-space bounding box of the shape; zero-sized at the object's position when not in the world.
    void bounds(Vec3& min, Vec3& max) const;
    /// Its id in the simulation (Physics::simulation()); null until it first entered.
    ColliderId physicsId() const { return binding_.id; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    ~Collider() override;

protected:
    friend class Physics;
    /// Fills the shape part of `desc` from the designer fields; returns what is wrong, or "".
    virtual std::string describeShape(ColliderDesc& desc) const = 0;
    virtual bool isCharacterController() const { return false; }

    ColliderBinding binding_;
};

}  // namespace wf
