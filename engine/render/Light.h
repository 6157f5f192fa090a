#pragma once
// A light. Only directional lights (like the sun) are drawn: the light travels along its
// object's forward (+z). The first enabled directional Light on an active object lights the
// scene; without one, surfaces get the ambient colour alone.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace wf {

/// Kinds of light; the numbers are those level data from other tools use.
// Only directional lights light the scene; the others load (level data may name them) and are skipped.
enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light final : public Component {
public:
    // Designer fields.
    LightType type = LightType::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1;  ///< multiplies color; 0 switches the direct light off
    /// Light that reaches every surface from all around, added before the albedo multiplies.
    Color ambient{0.25f, 0.25f, 0.25f, 1};
    /// 0…1: how much of this light a shadowed surface loses; 0 casts no shadows.
    float shadowStrength = 0.6f;
    /// Metres in front of the camera within which shadows are cast; longer covers more ground
    /// with coarser shadow edges.
    float shadowDistance = 40;

    /// The light lighting the scene (see above), or null.
    static Light* main(World& world);

    void onEnable() override;
    void onDisable() override;
};

}  // namespace wf
