#pragma once
// A rigid body: the colliders on its object move under gravity, forces and contacts, and after
// each physics step their pose is written back to the object's transform. Setting the
// transform teleports the body. Kinematic: the colliders follow the transform and push
// dynamic bodies. The designer fields may be changed at any time; they apply before the next
// step (and at once for the calls below).
//
// With several colliders on the object, the first solid one (else the first trigger) is the
// simulated body and the others are carried along with the object, as are colliders on objects
// below it; the body's colliders never touch or trigger one another. A Rigidbody whose object
// has no collider still falls and drifts (gravity, forces, drag) but touches nothing.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/sim/Types.h"

namespace wf {

class Collider;
class Physics;

class Rigidbody : public Component {
public:
    // Designer fields, in registration order.
    float mass = 1;               ///< kg, > 0
    bool useGravity = true;       ///< pulled by the world's gravity (0, −9.81, 0)
    bool isKinematic = false;     ///< moved by its transform only, not by forces or contacts
    bool freezeRotation = false;  ///< contacts and forces never turn it
    float drag = 0;               ///< per second: velocity × (1 − drag × dt) each step
    float angularDrag = 0.05f;    ///< per second, the same for turning

    /// Linear velocity, m/s (zero while kinematic).
    Vec3 velocity() const;
    /// Sets the linear velocity at once (ignored while kinematic). A velocity or force that is not
    /// finite is refused here and below with one logged error naming the object.
    void setVelocity(const Vec3& velocity);
    /// Angular velocity, degrees per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& degreesPerSecond);
    /// Pushes the body through its centre of mass. Force: Δv = F / m × 0.02 over the next tick;
    /// Acceleration: Δv = F × 0.02; Impulse: Δv = F / m at once; VelocityChange: Δv = F at once.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Sets freezeRotation and applies it at once.
    void setFreezeRotation(bool freeze);

    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics;
    /// Runtime state of a body without a collider of its own.
    struct FreeBody {
        Vec3 velocity{0, 0, 0};
        Vec3 force{0, 0, 0};         ///< N, for the next tick
        Vec3 acceleration{0, 0, 0};  ///< m/s², for the next tick
        Vec3 angularVelocity{0, 0, 0};
    };
    /// The collider simulated for this body, or null.
    Collider* simulated() const;
    /// Logs and returns true when `v` is not finite.
    bool refuseNonFinite(const Vec3& v, const char* call, const char* what) const;
    FreeBody free_;
    bool hasCollider_ = false;  ///< a collider on its object is in the world: the simulation moves it
};

}  // namespace wf
