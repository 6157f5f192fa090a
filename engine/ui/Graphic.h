#pragma once
// Base of the retained UI elements that draw: a colour, whether touches can
// hit it, and an alpha multiplier that can cross-fade over time.
//
// The drawn alpha is color.a × the fade alpha × the canvas groups' alpha.
// Switching the component or its object off hides it and stops it taking
// touches; an alpha of 0 only hides it: it still takes touches.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

#include <string>

namespace wf {

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;  ///< touches and clicks on it are caught here

    /// Fades the alpha multiplier from its current value to `alpha` over
    /// `duration` seconds of game time (real time with ignoreTimeScale), so a
    /// time scale of 0 holds it. 0 s sets it at once. Replaces a running fade.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale = false);
    /// The alpha multiplier now (1 until a fade is made).
    float fadeAlpha() const;
    /// A fade is still under way.
    bool fading() const;

    /// Appends the draw commands for `rect` (screen pixels, top-left). `tint`
    /// multiplies the colour (a button's state), `alpha` comes from canvas
    /// groups and `scale` is pixels per canvas unit.
    virtual void draw(DrawList& out, const Rect& rect, const Color& tint, float alpha, float scale) const = 0;

protected:
    /// color × tint with the fade and group alphas, clamped to 0…1.
    Color drawColor(const Color& tint, float alpha) const;
    /// Sets `out` to "Kind:ObjectName", the source the draw list records (reusing its buffer).
    void writeSource(std::string& out, const char* kind) const;

private:
    double now() const;
    float fadeFrom_ = 1;
    float fadeTo_ = 1;
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
    bool fadeUnscaled_ = false;
};

}  // namespace wf
