/*
 * Chooses the look of a style's state, and reads, writes and loads styles and skins as JSON. A
 * field value goes through readInlineOrFile, which fills the target from an object or asks the
 * asset store for the file at that path. The asset registration at the end gives the store
 * loadStyleFile for GUIStyle, which parses a file into a new object with its own context. Field
 * reading reports problems to the caller's context, while file loading gathers them and throws.
 */
#include "engine/ui/GUIStyle.h"

#include "engine/core/LevelLoader.h"
#include "engine/core/Registry.h"
#include "engine/ui/GUISkin.h"

#include <stdexcept>

namespace wf {

Rect RectOffset::shrink(const Rect& r) const {
    // The corner moves by left and top, and the size loses both sides: {10, 10, 100, 40} with 4
    // left and right, 2 top and bottom gives {14, 12, 92, 36}.
    return {r.x + static_cast<float>(left), r.y + static_cast<float>(top),
            r.width - static_cast<float>(left + right), r.height - static_cast<float>(top + bottom)};
}

GUIStyleState GUIStyle::stateFor(bool isHover, bool isActive) const {
    GUIStyleState s = isActive ? active : isHover ? hover : normal;
    // Fill and image are borrowed as a pair, so a state that sets either keeps both of its own.
    // The text colour is not borrowed: a hover state with just a textColor shows it over the
    // normal background.
    if (!s.hasBackground()) {
        s.background = normal.background;
        s.backgroundColor = normal.backgroundColor;
    }
    return s;
}

namespace detail {

template <class T>
void readInlineOrFile(const Json& j, T& dst, ReadContext& ctx, const std::string& ptr, const char* typeName) {
    if (j.is_string()) {
        if (!ctx.assets) return;  // describing types only
        try {
            // The assignment gives the field its own value, apart from the loaded object. If load
            // throws, dst keeps what it had.
            dst = *ctx.assets->load<T>(j.get<std::string>());
        } catch (const std::exception& e) {
            ctx.error(ptr, e.what());
        }
        return;
    }
    if (!j.is_object()) {
        ctx.error(ptr, std::string("expected a ") + typeName + " (an object) or the path of a " + typeName +
                           " file, got " + jsonTypeName(j));
        return;
    }
    readRecord(requireType(typeid(T), "record"), j, &dst, ctx, ptr);
}

template <class T>
std::shared_ptr<T> loadStyleFile(const std::string& file, AssetStore& store) {
    const Json j = LevelLoader::parseFile(file, file);
    ReadContext ctx;
    ctx.file = file;
    ctx.assets = &store;
    auto out = std::make_shared<T>();
    if (!j.is_object())
        ctx.error("", "expected an object, got " + jsonTypeName(j));
    else
        readRecord(requireType(typeid(T), "record"), j, out.get(), ctx, "");
    // The collected errors go into one exception, one per line, so a caller gets either an object
    // read without errors or none.
    if (!ctx.errors.empty()) {
        std::string all;
        for (const std::string& e : ctx.errors) all += (all.empty() ? "" : "\n") + e;
        throw std::runtime_error(all);
    }
    return out;
}

// The header just declares these templates, so other source files link to the instantiations here;
// another T needs its own lines.
template void readInlineOrFile<GUIStyle>(const Json&, GUIStyle&, ReadContext&, const std::string&,
                                         const char*);
template void readInlineOrFile<GUISkin>(const Json&, GUISkin&, ReadContext&, const std::string&, const char*);
template std::shared_ptr<GUIStyle> loadStyleFile<GUIStyle>(const std::string&, AssetStore&);
template std::shared_ptr<GUISkin> loadStyleFile<GUISkin>(const std::string&, AssetStore&);

}  // namespace detail

void FieldTraits<GUIStyle>::Type::read(const Json& j, void* dst, ReadContext& ctx,
                                       const std::string& ptr) const {
    detail::readInlineOrFile(j, *static_cast<GUIStyle*>(dst), ctx, ptr, "GUIStyle");
}

Json FieldTraits<GUIStyle>::Type::write(const void* src) const {
    // A style does not store the path it came from, so one read from a file is written out as its
    // fields.
    return detail::writeRecord(detail::requireType(typeid(GUIStyle), "record"), src);
}

namespace {

// Text inside UI text elements and GUI styles shares these names.
const EnumRegistration<TextAnchor> kTextAnchor("TextAnchor", {{"UpperLeft", 0},
                                                              {"UpperCenter", 1},
                                                              {"UpperRight", 2},
                                                              {"MiddleLeft", 3},
                                                              {"MiddleCenter", 4},
                                                              {"MiddleRight", 5},
                                                              {"LowerLeft", 6},
                                                              {"LowerCenter", 7},
                                                              {"LowerRight", 8}});

const RecordRegistration<GUIStyleState> kState("GUIStyleState", [](auto& t) {
    WF_FIELDS(t, textColor, backgroundColor, background);
});

const RecordRegistration<RectOffset> kOffset("RectOffset",
                                             [](auto& t) { WF_FIELDS(t, left, right, top, bottom); });

const RecordRegistration<GUIStyle> kStyle("GUIStyle", [](auto& t) {
    WF_FIELDS(t, name, normal, hover, active, fontSize, alignment, padding, wordWrap);
});

const AssetRegistration<GUIStyle> kStyleAsset("GUIStyle", [](const std::string& file, AssetStore& store) {
    return detail::loadStyleFile<GUIStyle>(file, store);
});

}  // namespace

}  // namespace wf
