#pragma once
// A one-shot burst of sparks, with a short flash at its centre: put it on an effect the game
// clones at a hit, a death or a pickup. It plays when its object starts (and again on Play):
// the sparks fly out from where the object stands in every direction, fall under gravity and
// shrink away over their lifetime, drawn unlit in their colour so they read against any
// background. The sparks live in world space, so moving the object afterwards leaves them be.
//
//   {"type": "ParticleBurst", "fields": {"count": 16, "color": [1, 0.8, 0.3, 1], "speed": 4,
//                                        "lifetime": 0.5}}

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/FrameDesc.h"

#include <vector>

namespace wf {

class ParticleBurst final : public Component {
public:
    // Designer fields.
    int count = 12;                  ///< sparks per burst, 0…kMaxCount
    Color color{1, 0.85f, 0.4f, 1};  ///< of the sparks and the flash
    float speed = 4;                 ///< metres per second; each spark flies at 50…100 % of it
    float lifetime = 0.45f;          ///< seconds until the last spark is gone, > 0
    float size = 0.12f;              ///< metres across a spark at the start
    float gravity = 6;               ///< metres per second² pulling the sparks down; negative lifts them
    float flashSize = 0.5f;          ///< metres across the flash at its largest; 0 for none

    static constexpr int kMaxCount = 256;

    // Runtime state.
    float age = -1;  ///< seconds since the burst began; negative before the first

    /// Starts the burst again from where the object stands now.
    void Play();
    /// True while sparks or the flash are still showing.
    bool playing() const;
    /// Adds what shows now (the flash and each spark) to a frame.
    void appendDrawItems(std::vector<DrawItem>& items) const;

    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

private:
    struct Spark {
        Vec3 start;
        Vec3 velocity;
    };
    float drawnLifetime() const;

    std::vector<Spark> sparks_;
    Vec3 origin_{0, 0, 0};
    Random random_;
};

}  // namespace wf
