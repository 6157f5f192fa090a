#include "siege/AngleLimits.h"

#include "engine/core/Transform.h"

#include <cmath>

namespace wf {

namespace angle_limits {

namespace {
constexpr AngleRule kRollAtZero[] = {{2, 180, 360, 360}, {2, 0, 180, 0}};

AngleLimits withRoll(AngleLimits rules, const AngleRule (&roll)[2]) {
    rules.insert(rules.end(), std::begin(roll), std::end(roll));
    return rules;
}
}  // namespace

const AngleLimits& shooter() {
    static const AngleLimits rules =
        withRoll({{0, 180, 320, 320}, {0, 35, 180, 35}, {1, 180, 320, 320}, {1, 35, 180, 35}}, kRollAtZero);
    return rules;
}

const AngleLimits& shooter5() {
    static const AngleLimits rules = withRoll({{0, 180, 340, 340}, {0, 20, 180, 20}}, kRollAtZero);
    return rules;
}

const AngleLimits& shooter6() {
    static const AngleLimits rules =
        withRoll({{0, 180, 358, 358}, {0, 0, 180, 0}, {1, 180, 300, 300}, {1, 50, 180, 50}}, kRollAtZero);
    return rules;
}

const AngleLimits& cameraControl() {
    static const AngleLimits rules = [] {
        AngleLimits r(shooter().begin(), shooter().begin() + 4);
        r.push_back({2, 180, 350, 350});
        r.push_back({2, 5, 180, 5});
        return r;
    }();
    return rules;
}

}  // namespace angle_limits

void applyAngleLimits(Transform& transform, const AngleLimits& limits) {
    for (const AngleRule& rule : limits) {
        Vec3 e = transform.eulerAngles();
        // Read-back angles carry float noise (a yaw set to 180 reads 180.00002); to a thousandth of
        // a degree an angle on a bound is on it, so no rule fires there.
        const float a = std::round(e[rule.axis] * 1000) / 1000;
        if (a > rule.lo && a < rule.hi) {
            e[rule.axis] = rule.to;
            transform.setEulerAngles(e);
        }
    }
}

}  // namespace wf
