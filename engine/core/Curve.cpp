/*
 * Evaluates keyframe curves and colour gradients at a given time. A curve first folds the time
 * into its key range by its wrap modes, then joins the two surrounding keys with a Hermite cubic;
 * a gradient clamps the time to 0…1 and blends linearly. Both find their keys by binary search, so
 * the keys must be sorted by time.
 */
#include "engine/core/Curve.h"

#include <algorithm>
#include <cmath>

namespace wf {

namespace {

float wrapTime(float t, float start, float end, CurveWrap wrap) {
    const float len = end - start;
    if (len <= 0) return start;
    switch (wrap) {
        case CurveWrap::Clamp:
            return std::clamp(t, start, end);
        case CurveWrap::Loop: {
            float u = std::fmod(t - start, len);
            if (u < 0) u += len;
            return start + u;
        }
        // The period is twice the length: for a range of 0 to 2, time 3 folds back to 1, and time
        // -1 becomes 3, then 1.
        case CurveWrap::PingPong: {
            float u = std::fmod(t - start, 2 * len);
            if (u < 0) u += 2 * len;
            return start + (u > len ? 2 * len - u : u);
        }
    }
    return t;
}

// Needs at least one key, since front() and back() are read at once; Gradient::evaluate checks
// that first.
template <class Key, class Get>
auto sample(const std::vector<Key>& keys, float t, Get get) {
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    auto lo = hi - 1;
    const float span = hi->time - lo->time;
    const float u = span > 0 ? (t - lo->time) / span : 0;
    return get(*lo) + (get(*hi) - get(*lo)) * u;
}

}  // namespace

float AnimationCurve::evaluate(float time) const {
    if (keys.empty()) return 0;
    if (keys.size() == 1) return keys[0].value;
    const float start = keys.front().time, end = keys.back().time;
    // NaN passes every comparison below and would search before the first key.
    if (std::isnan(time)) return keys.front().value;
    if (time < start) time = wrapTime(time, start, end, preWrap);
    if (time > end) time = wrapTime(time, start, end, postWrap);
    if (time <= start) return keys.front().value;
    if (time >= end) return keys.back().value;
    // Here start < time < end, so hi is neither the first key nor end() and lo exists. Of several
    // keys at one time the last becomes lo, which makes a step.
    auto hi = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float v, const Keyframe& k) { return v < k.time; });
    auto lo = hi - 1;
    return hermite(lo->time, lo->value, lo->outTangent, hi->time, hi->value, hi->inTangent, time);
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    AnimationCurve c;
    // Inner tangents equal to the slope keep the cubic straight; evaluate doesn't read the outer
    // two.
    c.keys = {{t0, v0, 0, slope}, {t1, v1, slope, 0}};
    return c;
}

AnimationCurve AnimationCurve::constant(float t0, float t1, float value) {
    AnimationCurve c;
    c.keys = {{t0, value, 0, 0}, {t1, value, 0, 0}};
    return c;
}

Color Gradient::evaluate(float t) const {
    // NaN maps to the start, like any time before it.
    t = std::isnan(t) ? 0.0f : clamp01(t);
    Color out;
    if (!colorKeys.empty()) {
        const Vec3 rgb = sample(colorKeys, t, [](const GradientColorKey& k) {
            return Vec3{k.color.r, k.color.g, k.color.b};
        });
        out.r = rgb.x;
        out.g = rgb.y;
        out.b = rgb.z;
    }
    if (!alphaKeys.empty()) out.a = sample(alphaKeys, t, [](const GradientAlphaKey& k) { return k.alpha; });
    return out;
}

}  // namespace wf
