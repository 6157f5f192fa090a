#pragma once
// Seedable random numbers; the same seed gives the same sequence on every platform.

#include <cstdint>

namespace wf {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    /// Uniform float in 0…1, both ends included.
    float value();
    /// Uniform integer in min…max−1 (min when max <= min).
    int range(int min, int max);
    /// Uniform float in min…max, both ends included.
    float range(float min, float max);
    std::uint32_t nextU32();

private:
    std::uint64_t state_ = 0;
};

}  // namespace wf
