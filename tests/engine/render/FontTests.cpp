/*
 * Checks that a font file is found or refused with a useful message, that text is measured and
 * wrapped correctly, and that layout produces glyph quads backed by coverage pages. Font::find
 * turns a path or a list of candidates into one path, from which a Font is built. Layout fills the
 * pages for a size as glyphs are first needed and raises their version, so an unchanged version
 * means that nothing was added. Most widths are compared with other measurements or loose bounds,
 * since the exact pixels depend on the font installed.
 */
#include "engine/render/Font.h"
#include "tests/engine/render/RenderTesting.h"

#include <gmock/gmock.h>

#include <fstream>

namespace wf {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Catches std::runtime_error only, so an exception of another type escapes and fails the test. The
// fallback text makes a missing error show up as a readable mismatch.
std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Font, MissingOrBrokenFontIsAClearErrorNamingThePaths) {
    const std::string garbage = testing::outputPath("not-a-font.ttf");
    // The temporary stream closes at the end of this statement, so the text is on disk before Font
    // reads it.
    std::ofstream(garbage) << "this is not a font file at all";

    EXPECT_THAT(messageOf([] { Font::find("/nowhere/Missing.ttf"); }), HasSubstr("/nowhere/Missing.ttf"));
    EXPECT_THAT(messageOf([] {
                    Font::find("", {"/nowhere/a/One.ttf", "/nowhere/b/Two.ttf"});
                }),
                AllOf(HasSubstr("tried"), HasSubstr("/nowhere/a/One.ttf, /nowhere/b/Two.ttf")));
    EXPECT_THAT(messageOf([&] { Font font(garbage); }),
                AllOf(HasSubstr(garbage), HasSubstr("not a TrueType")));
    // The first candidate does not exist, so the search has to go on to the second. This needs the
    // first standard path to exist on the machine.
    EXPECT_EQ(Font::find("", {"/nowhere/One.ttf", Font::standardPaths().front()}),
              Font::standardPaths().front());

    // The renderer refuses to start rather than drawing without text.
    OffscreenContext context;
    EXPECT_THAT(messageOf([&] { Renderer renderer(context, {"/nowhere/Missing.ttf"}); }),
                HasSubstr("font file not found: /nowhere/Missing.ttf"));
}

class FontTest : public ::testing::Test {
protected:
    Font font{Font::find("")};
};

TEST_F(FontTest, MeasuresLinesAndWraps) {
    const int line = font.lineHeight(14);
    EXPECT_GT(line, 14);
    EXPECT_LT(line, 20);
    // Empty text has no width but still takes up one line of height.
    EXPECT_EQ(font.measure("", 14), Vec2(0, line));
    const Vec2 hello = font.measure("Hello", 14);
    EXPECT_GT(hello.x, 25);
    EXPECT_EQ(hello.y, line);
    EXPECT_GT(font.measure("Hello, world", 14).x, hello.x);
    EXPECT_GT(font.measure("Hello", 28).x, 1.8f * hello.x);
    EXPECT_EQ(font.measure("Hello\nHello", 14), Vec2(hello.x, 2 * line));
    // The carriage return adds no width, and the final newline opens a second, empty line, hence
    // two line heights.
    EXPECT_EQ(font.measure("Hello\r\n", 14), Vec2(hello.x, 2 * line)) << "Windows line ends";
    EXPECT_GT(font.measure("Привет", 14).x, 30) << "Cyrillic has glyphs";
    EXPECT_GT(font.measure("\xff\xfe\xc3", 14).x, 0) << "bad UTF-8 draws replacement glyphs";
    // Sizes outside kMinSize to kMaxSize are clamped rather than refused.
    EXPECT_EQ(font.measure("x", -5), font.measure("x", Font::kMinSize));
    EXPECT_EQ(font.measure("x", 100000), font.measure("x", Font::kMaxSize));

    struct Case {
        const char* text;
        float wrap;
        int lines;
    };
    // The line counts are lower bounds, as the exact breaks depend on the font; only a count of 1
    // is checked exactly. The blank line in the last case counts, which makes three.
    for (const Case& c : {Case{"the quick brown fox jumps over the lazy dog", 70, 4}, Case{"a b", 1000, 1},
                          Case{"supercalifragilistic", 30, 4},  // one word wider than the line splits
                          Case{"two\n\nparagraphs", 1000, 3}}) {
        SCOPED_TRACE(c.text);
        const Vec2 size = font.measure(c.text, 14, c.wrap);
        EXPECT_LE(size.x, c.wrap);
        EXPECT_GE(size.y, c.lines * line);
        if (c.lines == 1) {
            EXPECT_EQ(size.y, line);
        }
    }
    // Trailing spaces hang past the edge rather than wrapping onto a line of their own.
    const float fits = font.measure("ends in spaces", 14).x + 1;
    EXPECT_EQ(font.measure("ends in spaces        ", 14, fits), font.measure("ends in spaces", 14));
}

TEST_F(FontTest, LayoutKeepsWrappedGlyphsInsideTheRectAndFillsPages) {
    const Rect rect{10, 20, 60, 200};
    const auto quads = font.layout("A longish sentence, with unbreakablewordsinside, wraps.", 14, rect,
                                   TextAnchor::UpperLeft, true);
    ASSERT_GT(quads.size(), 30u);
    float bottom = 0;
    for (const GlyphQuad& q : quads) {
        // One pixel of slack is allowed at the left and right edges, but none at the top.
        EXPECT_GE(q.screen.x, rect.x - 1);
        EXPECT_LE(q.screen.x + q.screen.width, rect.x + rect.width + 1);
        EXPECT_GE(q.screen.y, rect.y);
        EXPECT_EQ(q.screen.x, std::round(q.screen.x)) << "glyphs sit on whole pixels";
        bottom = std::max(bottom, q.screen.y + q.screen.height);
    }
    // More than three line heights means that the text reached at least a fourth line, so it did
    // wrap.
    EXPECT_GT(bottom - rect.y, 3 * font.lineHeight(14));
    const auto& pages = font.pages(14);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GT(pages[0].version, 0u);
    // Counts pixels with some coverage, which shows that glyphs were really drawn into the page
    // and not merely given room.
    const auto inked =
        std::count_if(pages[0].coverage.begin(), pages[0].coverage.end(), [](auto c) { return c > 0; });
    EXPECT_GT(inked, 500);
    // Laying the same text out again adds no glyphs.
    const unsigned version = pages[0].version;
    // This text is the beginning of the earlier one, at the same size, so its glyphs are already
    // on the page.
    font.layout("A longish sentence", 14, rect, TextAnchor::UpperLeft, true);
    EXPECT_EQ(font.pages(14)[0].version, version);
}

}  // namespace
}  // namespace wf
