#pragma once
// One character controller move: overlap recovery, then an up pass (the requested rise plus
// the step lift), a sliding side pass and a down pass, each made of world sweeps of the capsule
// grown by the skin width, so the capsule stops a skin short of what it hits. A move that used
// the step lift is redone without it when it would have climbed more than a step or onto
// ground too steep to stand on. What the sweeps may hit is gathered once per move, for the box
// the move can reach, and every sweep of the move tests that list.

#include "engine/physics/sim/SimulationImpl.h"

#include <array>

namespace wf {

class ControllerMove {
public:
    ControllerMove(Simulation::Impl& world, ColliderRecord& record);

    /// Moves the controller and stores its new place, flags and velocity; fills `hits` with
    /// the contacts of the move and returns how many there are.
    int move(const Vec3& displacement, float deltaTime);

    static constexpr int kMaxHits = 8;
    std::array<ControllerHit, kMaxHits> hits;

private:
    struct Sweep {
        bool hit = false;
        float travel = 0;
        btVector3 normal{0, 0, 0};  ///< contact normal, facing the capsule
        btVector3 point{0, 0, 0};
        const btCollisionObject* object = nullptr;
        int triangle = -1;
    };
    struct Attempt {
        btVector3 centre{0, 0, 0};
        unsigned flags = CollidedNone;
        int hitCount = 0;
        float travelled = 0;
        float allowedStep = 0;  ///< ledge height this attempt may climb: the lift it got
        bool landed = false;
        bool groundWalkable = false;
        float groundY = 0;
    };
    enum class Pass { Up, Side, Down };

    /// Collects what may block the capsule inside a world box into the world's candidates, in a
    /// fixed order (broadphase id).
    void gather(const btVector3& lo, const btVector3& hi);
    /// Gathers more candidates when the world box lo…hi leaves the box they cover.
    void cover(const btVector3& lo, const btVector3& hi);
    /// Sweeps the capsule against the candidates, gathering more if it leaves their box.
    Sweep sweep(const btVector3& from, const btVector3& dir, float distance);
    void recover();
    void slide(Attempt& a, btVector3 motion, Pass pass);
    void record(Attempt& a, const Sweep& s, const btVector3& normal);
    /// Normal used for slope tests and reported to the hook; `onFace` tells a face contact
    /// from one on an edge or corner.
    btVector3 classify(const Sweep& s, bool& onFace) const;
    void place(const btVector3& centre);

    Simulation::Impl& world_;
    ColliderRecord& record_;
    ControllerState& state_;
    const btCapsuleShape* capsule_;
    btVector3 sweepHalf_;  ///< half the size of the swept capsule's bounds
    Vec3 direction_{0, 0, 0};
    float cosSlope_ = 0;
    float skin_ = 0;
    float startGround_ = 0;  ///< height of the ground under the capsule when the move began
    std::array<ControllerHit, kMaxHits> attemptHits_;
};

}  // namespace wf
