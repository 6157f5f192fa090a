/*
 * Turns a screen size into pixels per canvas unit, either as a fixed factor or by comparing the
 * screen with a reference resolution. awake only logs unusable settings; scaleFor tests them again
 * on each call and falls back to 1.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace wf {

void CanvasScaler::awake() {
    // Written as a negated "greater than" so that NaN counts as bad too.
    const bool bad = uiScaleMode == UiScaleMode::ConstantPixelSize
                         ? !(scaleFactor > 0)
                         : !(referenceResolution.x > 0 && referenceResolution.y > 0);
    if (bad)
        world().log().error(
            "CanvasScaler on '" + gameObject().name() +
            "': the scale factor and reference resolution must be positive; using a scale of 1");
}

float CanvasScaler::scaleFor(Vec2 screen) const {
    if (uiScaleMode == UiScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0) || screen.x <= 0 || screen.y <= 0) return 1;
    // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 when matching halfway.
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / referenceResolution.x),
                logH = std::log2(screen.y / referenceResolution.y);
    // With an 800x600 reference, a 1600x600 screen has logW 1 and logH 0: match 0 gives 2, match 1
    // gives 1 and match 0.5 gives about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

namespace {
const EnumRegistration<UiScaleMode> kMode("UiScaleMode",
                                          {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
const Registration<CanvasScaler> kScaler("CanvasScaler", [](auto& t) {
    WF_FIELDS(t, uiScaleMode, scaleFactor, referenceResolution, matchWidthOrHeight);
});
}  // namespace

}  // namespace wf
