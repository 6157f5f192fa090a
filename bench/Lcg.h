#pragma once
// The benchmarks' random numbers: a fixed-seed generator that gives the same worlds on every
// platform (the standard library's engines and distributions differ between implementations).

#include <cstdint>

namespace wf {

struct Lcg {
    std::uint32_t state = 12345;
    /// Uniform in [0, 1).
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

}  // namespace wf
