/*
 * Turns UTF-8 text into screen quads that sample glyph pages rasterised on the CPU with
 * stb_truetype. Both measuring and layout clamp the size, decode the text and split it with
 * breakLines, so the size measured for a wrap width agrees with the lines laid out. Layout then
 * fetches each character through a per-size atlas, which rasterises it on first use and remembers
 * where it lies. Measuring reads only the font tables; layout is what adds atlases and pages. The
 * font bytes must stay in place as long as the font, because stb_truetype keeps a pointer to them
 * instead of a copy.
 */
#include "engine/render/Font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

namespace wf {

namespace {

constexpr int kPadding = 1;  // empty texels around each glyph so filtering never picks up a neighbour

// Each malformed sequence becomes one U+FFFD, and each pass consumes at least one byte, so bad
// input can neither stall nor fail the decoding. Bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07;
        } else {
            out += U'\uFFFD';
            ++p;
            continue;
        }
        int taken = 0;
        // Stops at the first byte that is not a continuation, so a truncated sequence does not
        // swallow the next character: E2 82 41 yields U+FFFD and then 'A'.
        while (taken < extra && p + 1 + taken < end && (p[1 + taken] & 0xC0) == 0x80) {
            cp = (cp << 6) | (p[1 + taken] & 0x3F);
            ++taken;
        }
        // A longer form than needed is rejected: C0 80 would otherwise decode to 0, which must be
        // written as a single byte.
        const bool overlong =
            (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        const bool invalid = taken < extra || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
        out += invalid ? U'\uFFFD' : cp;
        p += 1 + taken;
    }
    // Carriage returns of Windows line ends would otherwise draw as missing glyphs.
    std::erase(out, U'\r');
    return out;
}

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

int clampSize(int size) {
    return std::clamp(size, Font::kMinSize, Font::kMaxSize);
}

// Values of 1 or less give 1; 152 gives 256.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

struct Font::Glyph {
    int page = -1;  // -1: nothing to draw (a space)
    int x = 0, y = 0, width = 0, height = 0;
    int offsetX = 0, offsetY = 0;  // bitmap corner relative to the pen on the baseline
};

// Glyphs are packed in rows ("shelves") from left to right. The pen is the next free corner on the
// last page and shelfHeight the tallest glyph of the current row, which decides how far down the
// next row starts.
struct Font::Atlas {
    float scale = 0;
    int pageSize = 0;
    std::vector<GlyphPage> pages;
    int penX = kPadding, penY = kPadding, shelfHeight = 0;
    // References to map entries survive later insertions, which lets glyph() return one.
    std::unordered_map<char32_t, Glyph> glyphs;
};

struct Font::Line {
    size_t begin = 0, end = 0;  // range in the decoded text, trailing spaces excluded
    float width = 0;
};

const std::vector<std::string>& Font::standardPaths() {
    static const std::vector<std::string> paths = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",    // Debian, Ubuntu
        "/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf",  // Fedora
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",  // Arch
        "/usr/local/share/fonts/DejaVuSans.ttf",
    };
    return paths;
}

// A named file that is missing is an error, without falling back to the candidates. Passing ec
// makes an unreadable path count as absent instead of throwing a filesystem error.
std::string Font::find(const std::string& overrideFile, const std::vector<std::string>& candidates) {
    std::error_code ec;
    if (!overrideFile.empty()) {
        if (std::filesystem::is_regular_file(overrideFile, ec)) return overrideFile;
        throw std::runtime_error("font file not found: " + overrideFile);
    }
    std::string tried;
    for (const auto& path : candidates) {
        if (std::filesystem::is_regular_file(path, ec)) return path;
        tried += (tried.empty() ? "" : ", ") + path;
    }
    throw std::runtime_error("no font found (install fonts-dejavu-core or name a font file); tried: " +
                             (tried.empty() ? std::string("no paths") : tried));
}

Font::Font(const std::string& file) : file_(file), info_(std::make_unique<stbtt_fontinfo>()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file + ": cannot open font file");
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // stb_truetype trusts its input, so refuse anything that is not plainly a font first.
    const int offset = data_.size() >= 12 ? stbtt_GetFontOffsetForIndex(data_.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(info_.get(), data_.data(), offset))
        throw std::runtime_error(file + ": not a TrueType or OpenType font");
}

Font::~Font() = default;

// stb_truetype gives the descent as a negative number, so subtracting it adds to the height: (1900
// - (-500) + 0) * 0.01 = 24 pixels.
int Font::lineHeight(int size) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForMappingEmToPixels(info_.get(), static_cast<float>(clampSize(size)));
    return static_cast<int>(std::lround((ascent - descent + gap) * scale));
}

// Pass -1 as previous for the first glyph of a line, or when kerning is added elsewhere. The
// result is left fractional, so rounding errors do not add up along a line.
float Font::advance(int glyph, int previous, float scale) const {
    int adv = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &adv, &bearing);
    const int kern = previous >= 0 ? stbtt_GetGlyphKernAdvance(info_.get(), previous, glyph) : 0;
    return (adv + kern) * scale;
}

// Greedy wrapping: characters are added until one passes the edge, then the line breaks at its
// last space, or inside the word if it has none. A wrapWidth of 0 or less breaks only at newlines.
// The result has at least one line: "" gives one empty line and "a\n" gives two lines.
std::vector<Font::Line> Font::breakLines(const std::u32string& text, int size, float wrapWidth) const {
    const float scale = stbtt_ScaleForMappingEmToPixels(info_.get(), static_cast<float>(size));
    auto glyphOf = [&](char32_t c) { return stbtt_FindGlyphIndex(info_.get(), c == U'\t' ? U' ' : int(c)); };
    auto widthOf = [&](size_t begin, size_t end) {
        while (end > begin && isSpace(text[end - 1])) --end;
        float w = 0;
        int previous = -1;
        for (size_t i = begin; i < end; ++i) {
            const int g = glyphOf(text[i]);
            w += advance(g, previous, scale);
            previous = g;
        }
        return w;
    };

    std::vector<Line> lines;
    auto emit = [&](size_t begin, size_t end) {
        const float w = widthOf(begin, end);
        while (end > begin && isSpace(text[end - 1])) --end;
        lines.push_back({begin, end, w});
    };

    size_t paragraph = 0;
    for (;;) {
        const size_t paragraphEnd = std::min(text.find(U'\n', paragraph), text.size());
        size_t lineStart = paragraph;
        if (wrapWidth > 0) {
            float x = 0;
            int previous = -1;
            size_t lastSpace = std::u32string::npos;
            for (size_t i = paragraph; i < paragraphEnd; ++i) {
                const int g = glyphOf(text[i]);
                // The first glyph of a line has no left neighbour, so it is measured without
                // kerning even though previous still holds the glyph before the break.
                const float next = x + advance(g, i > lineStart ? previous : -1, scale);
                previous = g;
                if (isSpace(text[i])) {
                    // Spaces hang past the edge rather than starting a line.
                    lastSpace = i;
                    x = next;
                    continue;
                }
                // A line accepts its first character however narrow the wrap width is, so
                // splitting moves forward by at least one character per line.
                if (next <= wrapWidth || i == lineStart) {
                    x = next;
                    continue;
                }
                // With 10-pixel characters and a width of 50, "abc defg" overflows at 'e' (60):
                // "abc" is emitted, the new line starts at 'd', and x restarts at 20 for "de".
                // Clearing lastSpace keeps a later break from going back before the new line
                // start.
                if (lastSpace != std::u32string::npos) {
                    emit(lineStart, lastSpace);
                    lineStart = lastSpace + 1;
                    lastSpace = std::u32string::npos;
                    x = widthOf(lineStart, i + 1);
                    if (x <= wrapWidth || i == lineStart) continue;
                }
                // A word wider than the line is split between characters.
                emit(lineStart, i);
                lineStart = i;
                x = advance(g, -1, scale);
            }
        }
        emit(lineStart, paragraphEnd);
        // Tested after emitting, so text that ends in a newline gets one more pass and its final
        // empty line.
        if (paragraphEnd == text.size()) break;
        paragraph = paragraphEnd + 1;
    }
    return lines;
}

Vec2 Font::measure(const std::string& text, int size, float wrapWidth) const {
    size = clampSize(size);
    const auto lines = breakLines(decodeUtf8(text), size, wrapWidth);
    float width = 0;
    for (const auto& line : lines) width = std::max(width, line.width);
    return {std::ceil(width), static_cast<float>(lineHeight(size) * static_cast<int>(lines.size()))};
}

// The size must already be clamped, as it is the map key that pages() looks up. Pages aim at eight
// lines of text: a line height of 40 gives 320, rounded up to 512, while 300 gives 4096, capped at
// 2048.
Font::Atlas& Font::atlas(int size) {
    auto& slot = atlases_[size];
    if (!slot) {
        slot = std::make_unique<Atlas>();
        slot->scale = stbtt_ScaleForMappingEmToPixels(info_.get(), static_cast<float>(size));
        // Room for a few hundred glyphs per page at small sizes, at least one line at large ones.
        slot->pageSize = std::clamp(nextPowerOfTwo(lineHeight(size) * 8), 256, 2048);
    }
    return *slot;
}

// Finds the cached glyph or rasterises it into the last page. Blank glyphs are cached too, with
// page -1, so they are not looked up in the font again.
const Font::Glyph& Font::glyph(Atlas& a, char32_t codepoint) {
    if (auto it = a.glyphs.find(codepoint); it != a.glyphs.end()) return it->second;
    const int index = stbtt_FindGlyphIndex(info_.get(), codepoint == U'\t' ? U' ' : int(codepoint));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info_.get(), index, a.scale, a.scale, &x0, &y0, &x1, &y1);
    Glyph g;
    // Cropping to the page less its padding guarantees that the glyph fits on a fresh page: at
    // most 254 texels wide on a 256 page.
    g.width = std::min(x1 - x0, a.pageSize - 2 * kPadding);
    g.height = std::min(y1 - y0, a.pageSize - 2 * kPadding);
    g.offsetX = x0;
    g.offsetY = y0;
    if (g.width > 0 && g.height > 0) {
        // Row first, then page: moving down a row can run past the bottom, which the next test
        // catches. On a 256 page, a pen at 240 and a width of 20 need 261, so a new row starts.
        if (a.pages.empty() || a.penX + g.width + kPadding > a.pageSize) {
            a.penX = kPadding;
            a.penY += a.shelfHeight + kPadding;
            a.shelfHeight = 0;
        }
        // Earlier pages are kept, since cached glyphs refer to them by index.
        if (a.pages.empty() || a.penY + g.height + kPadding > a.pageSize) {
            GlyphPage page;
            page.width = page.height = a.pageSize;
            page.coverage.assign(static_cast<size_t>(a.pageSize) * a.pageSize, 0);
            a.pages.push_back(std::move(page));
            a.penX = a.penY = kPadding;
            a.shelfHeight = 0;
        }
        GlyphPage& page = a.pages.back();
        g.page = static_cast<int>(a.pages.size()) - 1;
        g.x = a.penX;
        g.y = a.penY;
        // The page width is passed as the stride, so the rows land directly in place inside the
        // page.
        stbtt_MakeGlyphBitmap(info_.get(), &page.coverage[static_cast<size_t>(g.y) * page.width + g.x],
                              g.width, g.height, page.width, a.scale, a.scale, index);
        ++page.version;
        a.penX += g.width + kPadding;
        a.shelfHeight = std::max(a.shelfHeight, g.height);
    }
    return a.glyphs.emplace(codepoint, g).first->second;
}

std::vector<GlyphQuad> Font::layout(const std::string& utf8, int size, const Rect& rect, TextAnchor anchor,
                                    bool wordWrap) {
    size = clampSize(size);
    const std::u32string text = decodeUtf8(utf8);
    const auto lines = breakLines(text, size, wordWrap ? rect.width : 0);
    Atlas& a = atlas(size);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &gap);
    const float lineStep = static_cast<float>(lineHeight(size));
    const float blockHeight = lineStep * static_cast<float>(lines.size());

    // A value of 5 gives column 2 and row 1: right-aligned and vertically centred.
    const int a9 = static_cast<int>(anchor);
    const int column = a9 % 3, row = a9 / 3;  // TextAnchor runs upper-left … lower-right
    float top = rect.y;
    if (row == 1) top = rect.y + (rect.height - blockHeight) / 2;
    if (row == 2) top = rect.y + rect.height - blockHeight;
    // Whole pixels keep glyph edges sharp.
    float baseline = std::round(top) + std::round(ascent * a.scale);

    std::vector<GlyphQuad> quads;
    for (const auto& line : lines) {
        float x = rect.x;
        if (column == 1) x = rect.x + (rect.width - line.width) / 2;
        if (column == 2) x = rect.x + rect.width - line.width;
        x = std::round(x);
        int previous = -1;
        for (size_t i = line.begin; i < line.end; ++i) {
            const int index = stbtt_FindGlyphIndex(info_.get(), text[i] == U'\t' ? U' ' : int(text[i]));
            // Kerning is added before the glyph is placed, so the advance below passes -1 to avoid
            // counting it twice.
            if (previous >= 0) x += stbtt_GetGlyphKernAdvance(info_.get(), previous, index) * a.scale;
            const Glyph& g = glyph(a, text[i]);
            if (g.page >= 0) {
                // Taken only after glyph() has run, because adding a page can reallocate the
                // vector and leave older page references dangling.
                const GlyphPage& page = a.pages[static_cast<size_t>(g.page)];
                GlyphQuad q;
                // Only the drawn position is rounded; x stays fractional so spacing follows the
                // measured width. Offsets above the baseline are negative: baseline 20 with offset
                // -14 puts the top at 6.
                q.screen = {std::round(x) + g.offsetX, baseline + g.offsetY, float(g.width), float(g.height)};
                q.uv = {float(g.x) / page.width, float(g.y) / page.height, float(g.width) / page.width,
                        float(g.height) / page.height};
                q.page = g.page;
                quads.push_back(q);
            }
            x += advance(index, -1, a.scale);
            previous = index;
        }
        baseline += lineStep;
    }
    return quads;
}

// Looks up without creating, so a size never laid out yields the shared empty list.
// GlyphQuad::page indexes this vector.
const std::vector<GlyphPage>& Font::pages(int size) const {
    static const std::vector<GlyphPage> none;
    const auto it = atlases_.find(clampSize(size));
    return it == atlases_.end() ? none : it->second->pages;
}

}  // namespace wf
