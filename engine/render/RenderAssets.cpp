/*
 * Supplies the built-in primitive meshes and reads material files. The primitives are built on
 * first use and handed to each store as shared pointers to the same meshes. A material starts from
 * its defaults, and each key in the JSON file overrides one of them; a texture is loaded through
 * the same store as the material. Any problem in a material file ends the load with an exception,
 * so a half-read material is never returned.
 */
#include "engine/render/RenderAssets.h"

#include "engine/core/Assets.h"
#include "engine/core/Field.h"
#include "engine/core/LevelLoader.h"
#include "engine/core/Registry.h"

#include <filesystem>
#include <map>
#include <stdexcept>

namespace wf {

namespace {

// The one list behind both the meshes and their paths, so a name added here shows up in both. Each
// name must be one that MeshData::primitive can build, and "box" has to stay first, as the header
// promises.
const std::vector<std::string> kPrimitiveNames = {"box", "sphere", "capsule", "cylinder", "plane"};

// Built once per process and shared by every world, so the renderer keeps one GPU copy each.
const std::map<std::string, std::shared_ptr<const MeshData>>& primitives() {
    // A function-local static is initialized once, on the first call, even if several threads
    // arrive together.
    static const auto meshes = [] {
        std::map<std::string, std::shared_ptr<const MeshData>> m;
        for (const auto& name : kPrimitiveNames) {
            auto mesh = std::make_shared<MeshData>(MeshData::primitive(name));
            // The mesh carries its asset path, the same string as its key in the map, so messages
            // that name a mesh by its path can show it.
            mesh->path = "primitive:" + name;
            m.emplace(mesh->path, std::move(mesh));
        }
        return m;
    }();
    return meshes;
}

}  // namespace

const std::vector<std::string>& primitiveMeshPaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (const auto& name : kPrimitiveNames) p.push_back("primitive:" + name);
        return p;
    }();
    return paths;
}

void addPrimitiveMeshes(AssetStore& store) {
    for (const auto& [path, mesh] : primitives()) store.put<MeshData>(path, mesh);
}

std::shared_ptr<Material> loadMaterial(const std::string& file, AssetStore& store) {
    // Errors name the asset path, as designers wrote it.
    const std::string shown = std::filesystem::relative(file, store.root()).string();
    const Json doc = LevelLoader::parseFile(file, shown);
    if (!doc.is_object())
        throw std::runtime_error(shown + ": expected an object {\"color\": ..., \"texture\": ...}, got " +
                                 jsonTypeName(doc));
    auto material = std::make_shared<Material>();
    for (const auto& [key, value] : doc.items()) {
        if (key == "color") {
            if (!detail::readColor(value, material->color))
                throw std::runtime_error(
                    shown + ": /color: expected a colour [r, g, b, a] (0…1) or \"#rrggbb\", got " +
                    jsonTypeName(value));
        } else if (key == "texture") {
            // Null means the same as leaving the key out: the material stays untextured.
            if (value.is_null()) continue;
            if (!value.is_string())
                throw std::runtime_error(shown + ": /texture: expected the path of a Texture or null, got " +
                                         jsonTypeName(value));
            try {
                material->texture = store.load<Image>(value.get<std::string>()).shared();
            } catch (const std::exception& e) {
                // Rethrown with the material's path and the key in front, since the texture's own
                // error cannot tell which material asked for it.
                throw std::runtime_error(shown + ": /texture: " + e.what());
            }
        } else {
            throw std::runtime_error(shown + ": /" + key + ": unknown key '" + key + "' of a material" +
                                     didYouMean(key, {"color", "texture"}));
        }
    }
    return material;
}

namespace {
// Registers loadMaterial as the loader for the "Material" asset type when the program's static
// objects are initialized.
const AssetRegistration<Material> kMaterialAsset("Material", &loadMaterial);
}  // namespace

}  // namespace wf
