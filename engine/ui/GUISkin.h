#pragma once
// A set of GUI styles: the ones box, label and button use by default, plus
// custom styles that game code looks up by name or position.
//
// As a designer field a skin is given inline ({"box": STYLE, "label": STYLE,
// "button": STYLE, "customStyles": [STYLE, ...]}, every key optional) or as the
// path of a skin file holding such an object. Styles left out keep the
// built-in look.

#include "engine/ui/GUIStyle.h"

#include <string>
#include <vector>

namespace wf {

struct GUISkin {
    GUISkin();  ///< the built-in look

    GUIStyle box;
    GUIStyle label;
    GUIStyle button;
    std::vector<GUIStyle> customStyles;

    /// The style with this name: "box", "label", "button" or a custom style's name; null when none.
    const GUIStyle* findStyle(const std::string& name) const;
    /// Custom style `index`; throws std::out_of_range naming the index and the count.
    const GUIStyle& customStyle(int index) const;

    /// The skin every GUI pass starts with.
    static const GUISkin& builtin();
};

template <>
struct FieldTraits<GUISkin> {
    struct Type final : ValueFieldType<GUISkin> {
        std::string name() const override { return "GUISkin"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
        Json write(const void* src) const override;
    };
};

}  // namespace wf
