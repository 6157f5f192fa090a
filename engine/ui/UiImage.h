#pragma once
// A retained UI image: a sprite (or a plain rectangle without one) tinted by
// its colour. Registered for level data as "Image"; the C++ name avoids the
// core's Image (pixels).

#include "engine/core/Assets.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace wf {

class UiImage final : public Graphic {
public:
    Asset<Sprite> sprite;         ///< none: a plain rectangle in the colour
    bool preserveAspect = false;  ///< fit the sprite inside the rectangle, centred, keeping its shape

    void draw(DrawList& out, const Rect& rect, const Color& tint, float alpha, float scale) const override;
};

}  // namespace wf
