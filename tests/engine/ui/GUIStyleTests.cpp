/*
 * Checks how text styles, skins and sprites are read from level JSON and from the JSON and PNG
 * files it names. ContentFolder writes those files to a temporary folder, and a TestWorld opened
 * with its options() resolves paths such as "ui/title.style.json" against it. The style tests load
 * a one-object level around StyledThing and read the parsed fields back, or compare the
 * LevelDataError text when a style is refused. The sprite test goes on to step a frame, because it
 * judges the result by the draw commands. The folder object has to be built before the world that
 * reads from it.
 */
#include "engine/ui/GUIStyle.h"

#include "engine/core/Registry.h"
#include "engine/ui/GUISkin.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/ui/PointerScript.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wf {
namespace {

// Gives the JSON reader a style and a skin as plain component fields, so both can be tested
// without a real control.
struct StyledThing : Component {
    GUIStyle textStyle;
    GUISkin skin;
};
// The level names the component by this string, and the listed fields are the ones the JSON in
// these tests sets.
const Registration<StyledThing> kStyled("StyledThing", [](auto& t) { WF_FIELDS(t, textStyle, skin); });

// A content folder of its own, with a style, a skin, an atlas and a sprite in it.
class ContentFolder : public test::TempFolder {
public:
    ContentFolder() : TempFolder("ui") {
        write("ui/title.style.json",
              R"({"name": "title", "fontSize": 30, "normal": {"textColor": "#ff8000"}})");
        write("ui/game.skin.json", R"({"label": "ui/title.style.json",
            "customStyles": [{"name": "fill", "normal": {"backgroundColor": [0, 1, 0, 1]}}]})");
        write("ui/broken.style.json", R"({"fontSize": "big"})");
        Image atlas;
        atlas.width = 64;
        atlas.height = 32;
        // Four bytes per pixel; the pixels are all alike because the tests look at sizes and
        // rectangles, not at colours.
        atlas.rgba.assign(64 * 32 * 4, 200);
        atlas.savePng(file("ui/atlas.png"));
        write("ui/knob.json", R"({"texture": "ui/atlas.png", "rect": [32, 0, 16, 32]})");
        // Starts inside the 64 pixel wide atlas but ends at 60 + 16 = 76, so it has to be refused
        // when a level uses it.
        write("ui/outside.json", R"({"texture": "ui/atlas.png", "rect": [60, 0, 16, 32]})");
    }
};

// Wraps a JSON object of fields in a level with a single object "T". Error paths in the cases
// below therefore end in "/fields/..." followed by the key given here.
std::string thing(const std::string& fields) {
    return R"({"objects": [{"name": "T", "components": [{"type": "StyledThing", "fields": )" + fields +
           "}]}]}";
}

TEST(GUIStyle, ReadsInlineOrFromFiles) {
    ContentFolder content;
    TestWorld w(content.options());
    w.load(thing(R"({"textStyle": {"fontSize": 18, "alignment": "LowerRight", "wordWrap": true,
                                   "padding": {"left": 3}, "hover": {"textColor": [0, 0, 1]}},
                     "skin": "ui/game.skin.json"})"));
    const StyledThing& t = w.component<StyledThing>("T");
    EXPECT_EQ(t.textStyle.fontSize, 18);
    EXPECT_EQ(t.textStyle.alignment, TextAnchor::LowerRight);
    EXPECT_TRUE(t.textStyle.wordWrap);
    EXPECT_EQ(t.textStyle.padding.left, 3);
    // Three numbers were given for the colour; alpha is then 1.
    EXPECT_EQ(t.textStyle.hover.textColor, (Color{0, 0, 1, 1}));
    EXPECT_EQ(t.skin.label.fontSize, 30) << "a style file inside a skin file";
    // The file holds "#ff8000", and 0x80 is 128, so green is 128 / 255 and not exactly one half.
    EXPECT_EQ(t.skin.label.normal.textColor, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(t.skin.box.alignment, GUISkin::builtin().box.alignment)
        << "styles left out keep the built-in look";
    ASSERT_NE(t.skin.findStyle("fill"), nullptr);
    EXPECT_EQ(t.skin.findStyle("fill")->normal.backgroundColor, (Color{0, 1, 0, 1}));
    // An unknown name gives null, so callers have to test the result before using it.
    EXPECT_EQ(t.skin.findStyle("nothing"), nullptr);
}

TEST(GUIStyle, BadStylesAreRefusedWithWhereAndWhy) {
    ContentFolder content;
    // Pairs the fields to load with a piece of the expected message. The pieces hold the JSON path
    // of the bad value as well as the reason, so both are pinned down.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"textStyle": {"fontSise": 3}})",
         "/fields/textStyle/fontSise: unknown field 'fontSise' of GUIStyle (did "
         "you mean 'fontSize'?)"},
        {R"({"textStyle": {"alignment": "Middle"}})",
         "/fields/textStyle/alignment: expected one of UpperLeft"},
        {R"({"textStyle": 12})",
         "/fields/textStyle: expected a GUIStyle (an object) or the path of a GUIStyle file"},
        {R"({"textStyle": "ui/missing.json"})", "/fields/textStyle: GUIStyle 'ui/missing.json' not found"},
        {R"({"textStyle": "ui/broken.style.json"})", "broken.style.json: /fontSize: expected a whole number"},
        {R"({"skin": {"customStyles": [{"normal": {"textColor": "red"}}]}})",
         "/fields/skin/customStyles/0/normal/textColor: expected a colour"},
    };
    for (const auto& [fields, error] : cases) {
        SCOPED_TRACE(fields);
        // A fresh world for each case keeps one failed load from affecting the next.
        TestWorld w(content.options());
        try {
            w.load(thing(fields));
            ADD_FAILURE() << "loaded";
        } catch (const LevelDataError& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
        }
    }
}

TEST(Sprite, WholeImagesAndAtlasRectangles) {
    ContentFolder content;
    TestWorld w(content.options());
    w.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Knob", "components": [{"type": "Image", "fields": {"sprite": "ui/knob.json", "preserveAspect": true}}]},
        {"name": "Atlas", "components": [{"type": "Image", "fields": {"sprite": "ui/atlas.png"}}]}]}]})");
    w.step();
    const auto knob = test::drawn(w, "Image:Knob");
    ASSERT_EQ(knob.size(), 1u);
    EXPECT_EQ(knob[0].kind, DrawCommand::Kind::Image);
    // Texture coordinates are fractions of the atlas: x is 32 / 64 = 0.5, the width 16 / 64 = 0.25
    // and the height 32 / 32 = 1.
    EXPECT_EQ(knob[0].uv, (Rect{0.5f, 0, 0.25f, 1}));
    // The sprite is 16 x 32, so at the full height of 720 it is 360 wide, centred at (1280 - 360)
    // / 2 = 460.
    EXPECT_EQ(knob[0].rect, (Rect{460, 0, 360, 720}))
        << "upright in the screen it fills without a RectTransform";
    EXPECT_EQ(knob[0].image->width, 64);
    EXPECT_EQ(test::drawn(w, "Image:Atlas").at(0).uv, (Rect{0, 0, 1, 1}));

    try {
        w.load(
            R"({"objects": [{"name": "X", "components": [{"type": "Image", "fields": {"sprite": "ui/outside.json"}}]}]})");
        ADD_FAILURE() << "loaded";
    } catch (const LevelDataError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "/rect: the rectangle must have a positive size and lie inside the 64 x 32"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace wf
