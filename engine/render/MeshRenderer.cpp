/*
 * Lists the component with the world's render module while it is enabled, works out the material
 * it is drawn with, and reads and writes the optional colour field as JSON.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderModule.h"

namespace wf {

Material MeshRenderer::drawnMaterial() const {
    // Works on a copy, so the override never reaches the shared material asset that other
    // renderers may use.
    Material m = material ? *material : Material{};
    if (color) m.color = *color;
    return m;
}

void MeshRenderer::onEnable() {
    if (RenderModule* render = world().findModule<RenderModule>()) render->add(*this);
}

void MeshRenderer::onDisable() {
    if (RenderModule* render = world().findModule<RenderModule>()) render->remove(*this);
}

void FieldTraits<std::optional<Color>>::Type::read(const Json& j, void* dst, ReadContext& ctx,
                                                   const std::string& ptr) const {
    auto& out = *static_cast<std::optional<Color>*>(dst);
    // Null clears an earlier value, so level data can take an override away.
    if (j.is_null()) {
        out.reset();
        return;
    }
    Color c;
    // On a bad value the error is recorded and the field keeps what it held before.
    if (!detail::readColor(j, c)) {
        ctx.error(ptr, "expected a colour [r, g, b, a] (0…1), \"#rrggbb\" or null, got " + jsonTypeName(j));
        return;
    }
    out = c;
}

Json FieldTraits<std::optional<Color>>::Type::write(const void* src) const {
    const auto& c = *static_cast<const std::optional<Color>*>(src);
    return c ? detail::writeColor(*c) : Json(nullptr);
}

namespace {
const Registration<MeshRenderer> kMeshRenderer("MeshRenderer",
                                               [](auto& t) { WF_FIELDS(t, mesh, material, color); });
}  // namespace

}  // namespace wf
