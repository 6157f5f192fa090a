#pragma once
// A plain description of one 3D frame: what the camera sees, the light, and what to draw.

#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/core/MeshData.h"

#include <memory>
#include <optional>
#include <vector>

namespace wf {

/// Surface look of a draw item: Lambert diffuse lit by the frame's light and ambient.
struct Material {
    Color color;  ///< albedo, multiplied with the texture; alpha is ignored (opaque)
    std::shared_ptr<const Image>
        texture;  ///< optional; sampled with the mesh's uvs (origin top-left), repeating
    /// Metres per texture repeat, projected along each face's main axis in the object's own
    /// (scaled) space, so a stretched box or plane keeps its texture's size; 0 uses the mesh's uvs.
    float tiling = 0;
    /// 0…1: strength of a light rim along the outline as seen from the camera, which lifts
    /// characters and props off a background of the same shade.
    float rim = 0;
    /// Drawn at its colour, without light or shadow (sparks, glows); fog still applies.
    bool unlit = false;
};

/// One mesh to draw. The renderer keeps GPU copies of meshes and textures: by `path` when it is
/// set, otherwise by object for as long as it lives, so contents must not change once drawn.
struct DrawItem {
    std::shared_ptr<const MeshData> mesh;  ///< null draws nothing
    Mat4 world{1.0f};                      ///< local to world; a mirroring (negative) scale is fine
    Material material;
};

/// The viewpoint. The camera looks along its local +z with +y up (left-handed).
struct CameraView {
    Vec3 position{0, 1, -10};
    Quat rotation = kIdentity;
    float fieldOfView = 60;                    ///< vertical, degrees
    float nearClip = 0.3f;                     ///< distance to the near plane, > 0
    float farClip = 1000;                      ///< distance to the far plane, > nearClip
    Color clearColor{0.19f, 0.30f, 0.47f, 1};  ///< the sky at the horizon (flat when skyTop is unset)
    /// The sky straight overhead; set, the sky blends from clearColor at the horizon up to it.
    std::optional<Color> skyTop;
    /// Linear distance fog towards clearColor from fogStart to fogEnd metres from the camera;
    /// fogEnd 0 (or not beyond fogStart) draws no fog.
    float fogStart = 0;
    float fogEnd = 0;
};

/// Light from infinitely far away, like the sun.
struct DirectionalLight {
    Vec3 direction{-0.321f, -0.766f, 0.557f};  ///< the way the light travels (need not be unit length)
    Color color;
    float intensity = 1;
    /// 0…1: how much of the direct light a shadowed surface loses; 0 draws no shadows.
    float shadowStrength = 0;
    /// Shadows are cast within about this many metres in front of the camera.
    float shadowDistance = 40;
};

struct FrameDesc {
    CameraView camera;
    DirectionalLight light;
    Color ambient{0.25f, 0.25f, 0.25f, 1};  ///< added to every surface before the albedo multiplies
    std::vector<DrawItem> items;
};

}  // namespace wf
