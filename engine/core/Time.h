#pragma once
// Frame clocks. Game time and frame time follow the time scale; unscaled ones do not.

namespace wf {

struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;  ///< physics tick, seconds of scaled time

    float deltaTime = 0;          ///< scaled frame time, seconds (the physics tick inside physics ticks)
    float unscaledDeltaTime = 0;  ///< real frame time, seconds
    double time = 0;              ///< scaled seconds since the world started
    double unscaledTime = 0;      ///< real seconds since the world started
    double fixedTime = 0;         ///< scaled time of the last physics tick
    float timeScale = 1;          ///< 0 stops physics ticks, scaled waits and invocations
    long frameCount = 0;          ///< frames stepped so far
    bool inFixedStep = false;     ///< true while physics ticks and their events run
};

}  // namespace wf
