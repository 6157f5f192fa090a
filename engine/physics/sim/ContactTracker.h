#pragma once
// Turns each step's overlapping and touching pairs into entry, stay and exit events, and
// keeps the queue the caller drains. Internal to the physics layer.

#include "engine/physics/sim/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wf {

class ContactTracker {
public:
    /// What the tracker needs to know of the world's colliders.
    class Colliders {
    public:
        /// Current switch-off count of a collider (bumped when it is switched off or removed).
        virtual std::uint32_t epochOf(ColliderId id) const = 0;
        /// The collider exists and is enabled.
        virtual bool isLive(ColliderId id) const = 0;

    protected:
        ~Colliders() = default;
    };

    explicit ContactTracker(const Colliders& colliders) : colliders_(colliders) {}

    /// Starts a step's collection of pairs.
    void beginStep();
    /// A trigger pair whose shapes overlap after the step.
    void addTriggerOverlap(ColliderId x, std::uint64_t userX, ColliderId y, std::uint64_t userY);
    /// A solid pair in contact at the step; contact normals point from y towards x.
    void addCollision(ColliderId x, std::uint64_t userX, ColliderId y, std::uint64_t userY,
                      const Vec3& velocityXMinusY, const PairContact* contacts, int count);
    /// Compares with the previous step and queues the events in their fixed order.
    void endStep();
    /// Forgets every pair the collider is in, queueing one exit for each (unless its entry was
    /// never delivered).
    void removeCollider(ColliderId id);

    bool poll(PhysicsEvent& event);
    bool canReceive(const PhysicsEvent& event, int side) const;
    std::size_t pending() const { return queue_.size() - head_; }

private:
    struct Pair {
        std::uint64_t key = 0;
        ColliderId a, b;
        std::uint64_t userA = 0, userB = 0;
    };

    static std::uint64_t keyOf(ColliderId a, ColliderId b) {
        return (std::uint64_t(a.index) << 32) | b.index;
    }
    static Pair makePair(ColliderId x, std::uint64_t userX, ColliderId y, std::uint64_t userY, bool& swapped);
    PhysicsEvent makeEvent(PhysicsEventType type, const Pair& pair) const;
    bool entryPending(std::uint64_t key, PhysicsEventType entry) const;
    void removeFrom(std::vector<Pair>& pairs, ColliderId id, PhysicsEventType entry, PhysicsEventType exit);

    const Colliders& colliders_;
    std::vector<Pair> triggers_;    ///< overlapping at the last step, sorted by key
    std::vector<Pair> collisions_;  ///< touching at the last step, sorted by key
    std::vector<Pair> stepTriggers_;
    std::vector<PhysicsEvent> stepCollisions_;
    std::vector<PhysicsEvent> stays_, exits_, collisionExits_;
    std::vector<Pair> touching_;
    std::vector<PhysicsEvent> queue_;
    std::size_t head_ = 0;
};

}  // namespace wf
