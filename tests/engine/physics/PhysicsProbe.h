#pragma once
// Test helpers for the physics components: a component that records every physics callback of
// its object, optionally removing or switching off its object from inside one.

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

#include <string>
#include <vector>

namespace wf::test {

/// Registered as "PhysicsProbe". Records "enter Other", "stay Other", "exit Other",
/// "collision Other", "hit Other" into `events`.
class PhysicsProbe : public Component {
public:
    std::string actOn;      ///< designer: event kind ("enter", "stay", …) that triggers `action`
    std::string action;     ///< "remove", "removeNow", "switchOff" or "null" (dereference an empty reference)
    Ref<GameObject> unset;  ///< never set: "null" dereferences it

    std::vector<std::string> events;
    std::vector<Collision> collisions;
    std::vector<ControllerColliderHit> hits;
    std::vector<bool> hitsDuringMove;  ///< whether each hit came while a move was under way

    void onTriggerEnter(Collider& other) override { record("enter", other); }
    void onTriggerStay(Collider& other) override { record("stay", other); }
    void onTriggerExit(Collider& other) override { record("exit", other); }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        record("collision", *c.collider);
    }
    void onControllerColliderHit(const ControllerColliderHit& h) override {
        hits.push_back(h);
        record("hit", *h.collider);
    }

    int count(const std::string& what) const;
    /// Every probe's events as "Owner: event", kept after probes are removed; tests clear it.
    static std::vector<std::string>& journal();

private:
    void record(const std::string& kind, Collider& other);
};

}  // namespace wf::test
