/*
 * Turns a text component into one draw command, with the font size converted from canvas units to
 * pixels.
 */
#include "engine/ui/Text.h"

#include "engine/core/Registry.h"

#include <algorithm>
#include <cmath>

namespace wf {

Text::Text() {
    color = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
}

void Text::draw(DrawList& out, const Rect& rect, const Color& tint, float alpha, float scale) const {
    // Both early returns come before out.add(), so empty or fully transparent text leaves no
    // command behind.
    if (text.empty()) return;
    const Color drawn = drawColor(tint, alpha);
    if (drawn.a <= 0) return;
    DrawCommand& c = out.add();
    c.kind = DrawCommand::Kind::Text;
    c.rect = rect;
    c.color = drawn;
    c.text = text;
    const int size = fontSize > 0 ? fontSize : kDefaultFontSize;
    // Rounded to whole pixels and kept at 1 or more: 14 at scale 1.5 gives 21, at scale 0.01 gives
    // 1.
    c.fontSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
    c.alignment = alignment;
    c.wordWrap = wordWrap;
    writeSource(c.source, "Text");
}

namespace {
const Registration<Text> kText("Text", [](auto& t) {
    t.template base<Graphic>();
    WF_FIELDS(t, text, fontSize, alignment, wordWrap);
});
}  // namespace

}  // namespace wf
