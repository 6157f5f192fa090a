#pragma once
// Draws a mesh at its object's world pose (read at render time, so moving and animated objects
// show where they are this frame). Drawn while it is enabled (the component's "enabled" in level
// data) and its object is active.
//
//   {"type": "MeshRenderer", "fields": {"mesh": "primitive:box", "material": "materials/stone.json",
//                                       "color": [1, 0, 0, 1]}}
//
// Mesh and material paths are described in RenderAssets.h.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Field.h"
#include "engine/core/Math.h"
#include "engine/core/MeshData.h"
#include "engine/render/FrameDesc.h"

#include <optional>

namespace wf {

class MeshRenderer final : public Component {
public:
    // Designer fields.
    Asset<MeshData> mesh;      ///< unset draws nothing
    Asset<Material> material;  ///< unset: white, untextured
    /// When set, replaces the material's colour (the texture stays); null in level data for none.
    std::optional<Color> color;

    /// The surface drawn: the material with the colour override applied.
    Material drawnMaterial() const;

    void onEnable() override;
    void onDisable() override;
};

/// An optional colour: null, or a colour as level data writes one.
template <>
struct FieldTraits<std::optional<Color>> {
    struct Type final : ValueFieldType<std::optional<Color>> {
        std::string name() const override { return "Color?"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
        Json write(const void* src) const override;
    };
};

}  // namespace wf
