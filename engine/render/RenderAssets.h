#pragma once
// Asset types of drawn objects.
//
// "Mesh" assets (MeshData): a glTF 2.0 file ("models/tree.glb") or a built-in primitive named
// "primitive:box", "primitive:sphere", "primitive:capsule", "primitive:cylinder" or
// "primitive:plane" (sizes in MeshData::primitive). Every world's asset store holds the
// primitives from the start, so level data and code load them like any other mesh.
//
// "Material" assets (Material): a JSON file such as
//   {"color": [1, 0.5, 0, 1], "texture": "textures/bark.png", "tiling": 2, "rim": 0.5, "unlit": false}
// where every key may be left out (white, untextured, mesh uvs, no rim, lit); colours may also
// be "#rrggbb". "tiling" is metres per texture repeat, projected on the object at its size (for stretched
// ground and walls), "rim" (0…1) a light outline for characters and props, "unlit" draws the
// colour as it is (see Material).
// The texture is a "Texture" asset, a path relative to the content folder.

#include "engine/core/MeshData.h"
#include "engine/render/FrameDesc.h"

#include <memory>
#include <string>
#include <vector>

namespace wf {

class AssetStore;

/// Asset paths of the built-in primitives, "primitive:box" first.
const std::vector<std::string>& primitiveMeshPaths();
/// The built-in primitive of that path ("primitive:sphere"), shared by every world; null if none.
std::shared_ptr<const MeshData> primitiveMesh(const std::string& path);
/// Puts the built-in primitives into a world's asset store (the render module does this).
void addPrimitiveMeshes(AssetStore& store);

/// Reads a material file; throws std::runtime_error naming the file, the JSON pointer and the
/// reason (unreadable JSON, an unknown key, a bad colour, a missing texture).
std::shared_ptr<Material> loadMaterial(const std::string& file, AssetStore& store);

}  // namespace wf
