#include "engine/core/Random.h"

namespace wf {

void Random::setSeed(std::uint64_t seed) {
    state_ = seed;
    nextU32();  // mix the seed in so that small seeds differ at once
}

std::uint32_t Random::nextU32() {
    // splitmix64: small, fast and identical everywhere, unlike the standard engines' distributions.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

float Random::value() {
    // 24 bits over 2^24 − 1 so that both 0 and 1 can come out.
    return static_cast<float>(nextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(nextU32() % span));
}

float Random::range(float min, float max) {
    return min + (max - min) * value();
}

}  // namespace wf
