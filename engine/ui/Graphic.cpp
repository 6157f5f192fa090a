/*
 * Works out a UI element's fade and final colour from the clock on demand, so a fade needs no
 * per-frame update. crossFadeAlpha records start, end and length, and fadeAlpha interpolates
 * between them.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>

namespace wf {

namespace {
// Frame times are floats, so n frames of a fade's length may add up a hair short of it.
constexpr double kTimeSlack = 1e-6;
}  // namespace

double Graphic::now() const {
    return fadeUnscaled_ ? time().unscaledTime : time().time;
}

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Read this before the fields change: a running fade must be evaluated with its old clock and
    // values, or the new one would start with a jump.
    const float from = fadeAlpha();
    fadeUnscaled_ = ignoreTimeScale;
    fadeFrom_ = from;
    fadeTo_ = alpha;
    fadeStart_ = now();
    fadeDuration_ = duration > 0 ? duration : 0;
}

float Graphic::fadeAlpha() const {
    // This also keeps the division below from a zero length.
    if (fadeDuration_ <= 0) return fadeTo_;
    const double t = std::clamp((now() - fadeStart_ + kTimeSlack) / fadeDuration_, 0.0, 1.0);
    return fadeFrom_ + (fadeTo_ - fadeFrom_) * static_cast<float>(t);
}

bool Graphic::fading() const {
    return fadeDuration_ > 0 && now() - fadeStart_ + kTimeSlack < fadeDuration_;
}

Color Graphic::drawColor(const Color& tint, float alpha) const {
    // Just the alpha is clamped; the colour channels go on as multiplied.
    const float a = std::clamp(color.a * tint.a * fadeAlpha() * alpha, 0.0f, 1.0f);
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, a};
}

void Graphic::writeSource(std::string& out, const char* kind) const {
    out.assign(kind).append(":").append(gameObject().name());
}

namespace {
const Registration<Graphic> kGraphic("Graphic", [](auto& t) { WF_FIELDS(t, color, raycastTarget); });
}  // namespace

}  // namespace wf
