#pragma once
// Triangle meshes on the CPU, shared by the renderer and mesh colliders.

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wf {

/// Indexed triangle list; normals and uvs are per vertex (may be empty for collision-only meshes).
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;  ///< three per triangle, clockwise seen from the front
    std::string path;                    ///< asset path, or "primitive:<name>"

    /// Unit primitives centred on the origin: box (1×1×1), sphere (diameter 1),
    /// capsule (height 2, radius 0.5), cylinder (height 2, radius 0.5), plane (10×10 in xz, facing +y).
    static MeshData primitive(const std::string& name);
    /// Loads the first mesh (all primitives, node transforms applied) of a glTF 2.0 file (.gltf or .glb).
    /// Throws std::runtime_error naming the file and what is wrong.
    /// With a `root`, the buffers and images the file names must lie inside that folder.
    static MeshData loadGltf(const std::string& file, const std::string& root = {});
};

}  // namespace wf
