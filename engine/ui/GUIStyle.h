#pragma once
// How an immediate-mode GUI control looks: text size, colours per state,
// alignment, background, padding and wrapping.
//
// As a designer field a style is given inline, as an object of the fields
// below, or as the path of a style file (content-relative JSON holding such an
// object). Colours are [r, g, b, a] (0…1) or "#rrggbb(aa)"; textures are paths.
//   {"name": "Title", "fontSize": 24, "alignment": "MiddleCenter",
//    "normal": {"textColor": [1, 1, 1, 1], "backgroundColor": [0, 0, 0, 0.5]},
//    "padding": {"left": 4, "right": 4, "top": 2, "bottom": 2}, "wordWrap": true}

#include "engine/core/Assets.h"
#include "engine/core/Field.h"
#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"

#include <string>

namespace wf {

/// Looks of one state of a control (normal, hovered, pressed).
struct GUIStyleState {
    Color textColor{0, 0, 0, 1};
    Color backgroundColor{0, 0, 0, 0};  ///< fill drawn behind the control; alpha 0 draws none
    Asset<Image> background;            ///< drawn over the fill, stretched to the rectangle

    bool hasBackground() const { return backgroundColor.a > 0 || static_cast<bool>(background); }
};

/// Space between a control's rectangle and its content, pixels.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    /// `r` shrunk by the offsets.
    Rect shrink(const Rect& r) const;
};

struct GUIStyle {
    std::string name;  ///< how skins find custom styles
    GUIStyleState normal;
    GUIStyleState hover;   ///< the mouse is over the control
    GUIStyleState active;  ///< the control is held down
    int fontSize = 0;      ///< pixels; 0 (or less) uses the GUI's default size
    TextAnchor alignment = TextAnchor::UpperLeft;
    RectOffset padding;
    bool wordWrap = false;

    /// The state to draw: active, else hover, else normal. A state without a
    /// background borrows the normal state's.
    GUIStyleState stateFor(bool hover, bool active) const;
};

namespace detail {
/// Reads a style or skin designer field: inline object or path of a file of type T.
template <class T>
void readInlineOrFile(const Json& j, T& dst, ReadContext& ctx, const std::string& ptr, const char* typeName);
/// Loads a style or skin file; throws std::runtime_error naming the file and every error.
template <class T>
std::shared_ptr<T> loadStyleFile(const std::string& file, AssetStore& store);
}  // namespace detail

template <>
struct FieldTraits<GUIStyle> {
    struct Type final : ValueFieldType<GUIStyle> {
        std::string name() const override { return "GUIStyle"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
        Json write(const void* src) const override;
    };
};

}  // namespace wf
