/*
 * Supplies the built-in look of boxes, labels and buttons, and finds styles by name or by index.
 * The type traits and registrations at the end pass reading, writing and asset loading on to
 * shared helpers.
 */
#include "engine/ui/GUISkin.h"

#include "engine/core/Registry.h"

#include <stdexcept>

namespace wf {

GUISkin::GUISkin() {
    const Color white{1, 1, 1, 1};
    box.name = "box";
    box.normal = {white, {0, 0, 0, 0.6f}, {}};
    box.alignment = TextAnchor::UpperCenter;
    box.padding = {4, 4, 4, 4};

    label.name = "label";
    label.normal.textColor = {0.9f, 0.9f, 0.9f, 1};
    label.padding = {2, 2, 2, 2};
    label.wordWrap = true;

    button.name = "button";
    button.normal = {{0.9f, 0.9f, 0.9f, 1}, {0.25f, 0.25f, 0.25f, 0.85f}, {}};
    button.hover = {white, {0.35f, 0.35f, 0.35f, 0.9f}, {}};
    button.active = {white, {0.15f, 0.15f, 0.15f, 0.95f}, {}};
    button.alignment = TextAnchor::MiddleCenter;
    button.padding = {4, 4, 4, 4};
}

const GUIStyle* GUISkin::findStyle(const std::string& name) const {
    // Custom styles come first, so one named "button" hides the built-in button, and the first of
    // two equal names wins. The pointer leads into this skin, so changing customStyles may
    // invalidate it.
    for (const GUIStyle& s : customStyles)
        if (s.name == name) return &s;
    if (name == "box") return &box;
    if (name == "label") return &label;
    if (name == "button") return &button;
    return nullptr;
}

const GUIStyle& GUISkin::customStyle(int index) const {
    // Negative indexes must be refused before the cast to size_t, which would turn -1 into a huge
    // number. With two styles, 0 and 1 are valid and 2 throws.
    if (index < 0 || index >= static_cast<int>(customStyles.size()))
        throw std::out_of_range("GUI skin has no custom style " + std::to_string(index) + " (it has " +
                                std::to_string(customStyles.size()) + ")");
    return customStyles[static_cast<size_t>(index)];
}

const GUISkin& GUISkin::builtin() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const GUISkin skin;
    return skin;
}

void FieldTraits<GUISkin>::Type::read(const Json& j, void* dst, ReadContext& ctx,
                                      const std::string& ptr) const {
    detail::readInlineOrFile(j, *static_cast<GUISkin*>(dst), ctx, ptr, "GUISkin");
}

Json FieldTraits<GUISkin>::Type::write(const void* src) const {
    return detail::writeRecord(detail::requireType(typeid(GUISkin), "record"), src);
}

namespace {

const RecordRegistration<GUISkin> kSkin("GUISkin",
                                        [](auto& t) { WF_FIELDS(t, box, label, button, customStyles); });

const AssetRegistration<GUISkin> kSkinAsset("GUISkin", [](const std::string& file, AssetStore& store) {
    return detail::loadStyleFile<GUISkin>(file, store);
});

}  // namespace

}  // namespace wf
