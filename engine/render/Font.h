#pragma once
// A TrueType font on the CPU: metrics, line breaking, alignment, and glyph atlases rasterised
// on demand per pixel size. Needs no GPU, so text can be measured anywhere.

#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct stbtt_fontinfo;

namespace wf {

/// One greyscale page of glyphs (one byte of coverage per pixel, rows from the top).
struct GlyphPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
    unsigned version = 0;  ///< grows whenever glyphs are added, so GPU copies know to refresh
};

/// A glyph placed on screen: where to draw it and which part of which page to draw.
struct GlyphQuad {
    Rect screen;  ///< pixels, origin top-left
    Rect uv;      ///< 0…1 within the page, origin top-left
    int page = 0;
};

class Font {
public:
    /// Where the font is looked for when no file is named: DejaVu Sans in the usual places.
    static const std::vector<std::string>& standardPaths();
    /// `overrideFile` when not empty (it must exist), else the first of `candidates` that exists.
    /// Throws std::runtime_error listing every path tried.
    static std::string find(const std::string& overrideFile,
                            const std::vector<std::string>& candidates = standardPaths());

    /// Reads a TrueType file; throws std::runtime_error naming the file if it is missing or not a font.
    explicit Font(const std::string& file);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& file() const { return file_; }

    /// Sizes are clamped to this range of pixels per em.
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 512;

    /// Distance in pixels between the baselines of two lines at `size`.
    int lineHeight(int size) const;
    /// Width and height in pixels of `text` at `size`: the widest line by the number of lines
    /// ("" is one empty line). With wrapWidth > 0 words wrap at that width, as layout does.
    Vec2 measure(const std::string& text, int size, float wrapWidth = 0) const;
    /// Glyphs of `text` laid out inside `rect`, aligned by `anchor`, wrapped to its width when
    /// `wordWrap` is set; lines may overflow the rect. Rasterises missing glyphs into the pages.
    std::vector<GlyphQuad> layout(const std::string& text, int size, const Rect& rect, TextAnchor anchor,
                                  bool wordWrap);
    /// Glyph pages of one size, as `layout` filled them so far.
    const std::vector<GlyphPage>& pages(int size) const;

private:
    struct Glyph;
    struct Atlas;
    struct Line;
    std::vector<Line> breakLines(const std::u32string& text, int size, float wrapWidth) const;
    float advance(int glyph, int next, float scale) const;
    const Glyph& glyph(Atlas& atlas, char32_t codepoint);
    Atlas& atlas(int size);

    std::string file_;
    std::vector<unsigned char> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace wf
