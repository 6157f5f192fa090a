#pragma once
// The capsule the character motor moves: an upright capsule that moves by a displacement at
// once, sliding along what blocks it, climbing ledges up to stepOffset, standing on slopes up
// to slopeLimit and keeping skinWidth of space around itself. Rigid bodies, triggers and
// queries see it as a collider (triggers never block it). Its capsule centre is the object's
// position + center (world axes); setting the object's transform teleports it. The object's
// lossy scale scales height, radius and center; its rotation does not turn the capsule. Other
// colliders on its object belong to it: its moves pass through them and they never meet it.

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/sim/ControllerHandle.h"

namespace wf {

class GameObject;
class Transform;

class CharacterController : public Collider {
public:
    // Designer fields, after Collider's, in registration order.
    float height = 2;  ///< end to end including the caps
    float radius = 0.5f;
    float slopeLimit = 45;    ///< steepest walkable ground, degrees from horizontal
    float stepOffset = 0.3f;  ///< tallest ledge climbed without jumping
    float skinWidth = 0.08f;  ///< gap kept between the capsule and what it touches

    /// Collision-aware move by `motion` (world units), at once; writes the new position to the
    /// transform and calls onControllerColliderHit on every component of this object for each
    /// contact during the move (triggers never do). Returns the CollisionFlags bits touched.
    /// Does nothing (returns CollidedNone) unless enabled on an active object.
    unsigned move(const Vec3& motion);
    /// The last move touched something below.
    bool isGrounded() const;
    /// Distance covered by the last move over the frame time it ran in (m/s).
    Vec3 velocity() const;
    /// CollisionFlags bits of the last move.
    unsigned collisionFlags() const;

private:
    friend class Physics;
    std::string describeShape(ColliderDesc& desc) const override;
    bool isCharacterController() const override { return true; }
    CharacterControllerDesc controllerDesc() const;
    /// The same for a given lossy scale of its object and layer.
    CharacterControllerDesc controllerDesc(const Vec3& lossyScale, int layer) const;

    /// Runtime state.
    struct State {
        ControllerHandle mover;
        CharacterControllerDesc applied;  ///< as last given to the mover
        Vec3 appliedScale{1, 1, 1};       ///< the object's lossy scale `applied` was made with
        unsigned flags = CollidedNone;
        Vec3 velocity{0, 0, 0};
        bool warnedInactive = false;
        bool warnedTrigger = false;
    };
    State state_;
};

/// One contact of a CharacterController move, given to onControllerColliderHit.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;  ///< the controller that moved
    Collider* collider = nullptr;               ///< what it hit
    Vec3 point{0, 0, 0};                        ///< on the surface hit
    Vec3 normal{0, 0, 0};                       ///< surface normal there, facing the controller
    Vec3 moveDirection{0, 0, 0};                ///< unit direction of the whole requested move
    float moveLength = 0;                       ///< distance travelled in the move when it hit

    /// The object and transform of the collider hit.
    GameObject& gameObject() const;
    Transform& transform() const;
};

}  // namespace wf
