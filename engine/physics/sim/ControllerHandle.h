#pragma once
// Handle of a character controller: an upright capsule that moves at once by collide-and-slide,
// steps up ledges, respects a slope limit and keeps a skin of space around itself. Its capsule
// is also a collider that queries, triggers and rigid bodies see.

#include "engine/physics/sim/Types.h"

#include <functional>

namespace wf {

class Simulation;

/// Cheap to copy; refers to a controller of a Simulation by id. Calls on a handle whose
/// controller was destroyed throw std::out_of_range, except isValid.
class ControllerHandle {
public:
    using ContactHook = std::function<void(const ControllerHit&)>;

    ControllerHandle() = default;
    ControllerHandle(Simulation* world, ColliderId id) : world_(world), id_(id) {}

    /// The controller still exists.
    bool isValid() const;
    /// Its capsule's collider id (what queries, events and others' contact hooks report).
    ColliderId collider() const { return id_; }

    /// Moves by `displacement` at once, sliding along what blocks it, and returns the sides
    /// that touched. `deltaTime` is the time the move stands for, used for velocity(). Calls the
    /// contact hook once per contact before returning; triggers never block nor reach it.
    /// Does nothing while the collider is switched off.
    unsigned move(const Vec3& displacement, float deltaTime = Time::kFixedDeltaTime);
    /// Sides touched by the last move.
    unsigned collisionFlags() const;
    /// The last move touched something below.
    bool isGrounded() const;
    /// Distance actually covered by the last move divided by its deltaTime.
    Vec3 velocity() const;
    /// Position of the controller (its owner's position; the capsule centre is position + center).
    Vec3 position() const;
    /// Teleports without collision; an overlap there is resolved by the next move.
    void setPosition(const Vec3& position);
    CharacterControllerDesc desc() const;
    /// Changes dimensions or settings; throws std::invalid_argument for a bad description.
    void setDesc(const CharacterControllerDesc& desc);
    /// Called for each contact of a move (may move or remove colliders, this one included).
    void setContactHook(ContactHook hook);

    friend bool operator==(const ControllerHandle& a, const ControllerHandle& b) {
        return a.world_ == b.world_ && a.id_ == b.id_;
    }

private:
    Simulation* world_ = nullptr;
    ColliderId id_;
};

}  // namespace wf
