#pragma once
// Designer-set curves and colour gradients.

#include "engine/core/Math.h"

#include <vector>

namespace wf {

enum class CurveWrap { Clamp, Loop, PingPong };

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

/// Hermite curve through keyframes sorted by time.
struct AnimationCurve {
    std::vector<Keyframe> keys;
    CurveWrap preWrap = CurveWrap::Clamp;
    CurveWrap postWrap = CurveWrap::Clamp;

    /// Value at `time`; 0 for a curve with no keys.
    float evaluate(float time) const;
    float duration() const { return keys.empty() ? 0.0f : keys.back().time - keys.front().time; }
    /// Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve constant(float t0, float t1, float value);
    bool operator==(const AnimationCurve&) const = default;
};

struct GradientColorKey {
    Color color;
    float time = 0;
    bool operator==(const GradientColorKey&) const = default;
};
struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    bool operator==(const GradientAlphaKey&) const = default;
};

/// Colour over 0…1, blended linearly between keys.
struct Gradient {
    std::vector<GradientColorKey> colorKeys{{Color{1, 1, 1, 1}, 0}, {Color{1, 1, 1, 1}, 1}};
    std::vector<GradientAlphaKey> alphaKeys{{1, 0}, {1, 1}};
    Color evaluate(float t) const;
    bool operator==(const Gradient&) const = default;
};

}  // namespace wf
