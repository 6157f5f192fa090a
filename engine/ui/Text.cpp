#include "engine/ui/Text.h"

#include "engine/core/Registry.h"

#include <algorithm>
#include <cmath>

namespace wf {

Text::Text() {
    color = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
}

void Text::draw(DrawList& out, const Rect& rect, const Color& tint, float alpha, float scale) const {
    if (text.empty()) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.rect = rect;
    c.color = drawColor(tint, alpha);
    if (c.color.a <= 0) return;
    c.text = text;
    const int size = fontSize > 0 ? fontSize : kDefaultFontSize;
    c.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
    c.alignment = alignment;
    c.wordWrap = wordWrap;
    c.source = source("Text");
    out.commands.push_back(std::move(c));
}

namespace {
const Registration<Text> kText("Text", [](auto& t) {
    t.template base<Graphic>();
    WF_FIELDS(t, text, fontSize, alignment, wordWrap);
});
}  // namespace

}  // namespace wf
