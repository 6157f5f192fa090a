#pragma once
// A retained UI text element.

#include "engine/ui/Graphic.h"

#include <string>

namespace wf {

class Text final : public Graphic {
public:
    static constexpr int kDefaultFontSize = 14;

    Text();  ///< dark grey text

    std::string text;
    int fontSize =
        kDefaultFontSize;  ///< canvas units, drawn at fontSize × canvas scale pixels; 0 or less: the default
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;  ///< wrap at the rectangle's width; lines may overflow its height

    void draw(DrawList& out, const Rect& rect, const Color& tint, float alpha, float scale) const override;
};

}  // namespace wf
