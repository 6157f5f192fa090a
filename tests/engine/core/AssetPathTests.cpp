/*
 * Checks which asset paths a store accepts and which mesh files are refused, against real files
 * and symbolic links in a temporary folder. Folders builds that tree before a test and removes it
 * afterwards; the world's store is then pointed at its content folder. Refusals arrive as
 * exceptions, and the tests match part of the message, so a failure for some other reason does not
 * pass for the expected one.
 */
#include "engine/core/Assets.h"
#include "engine/core/MeshData.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace wf {
namespace {

namespace fs = std::filesystem;

// content/ with a file inside, a file beside it (outside), and links from inside to both.
struct Folders {
    // Leftovers have to go first, because create_symlink throws when the link already exists. The
    // temporary streams close at the end of their statements, so the files are complete before a
    // test reads them.
    Folders() {
        fs::remove_all(top);
        fs::create_directories(top / "content" / "meshes");
        std::ofstream(top / "content" / "inside.txt") << "in";
        std::ofstream(top / "outside.bin") << "secret";
        fs::create_symlink(top / "outside.bin", top / "content" / "link-out.txt");
        fs::create_symlink(top / "content" / "inside.txt", top / "content" / "link-in.txt");
    }
    ~Folders() { fs::remove_all(top); }
    // Declared last, yet initialised before the constructor body that uses it. The process id
    // keeps test processes that run side by side out of each other's folder.
    const fs::path top = fs::temp_directory_path() / ("wf-asset-paths-" + std::to_string(::getpid()));
};

// Turns a throw into text that can be compared; "" means that resolve returned normally.
std::string resolveError(AssetStore& store, const std::string& path) {
    try {
        store.resolve(path);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(AssetPaths, EveryPathIsResolvedToItsRealPlaceAndKeptInsideTheContentFolder) {
    Folders f;
    World world;
    AssetStore& store = world.assets();
    store.setRoot((f.top / "content").string());
    struct Case {
        std::string path;
        const char* error;  // "" when the path is fine
    };
    // A missing file is no error here, and a link is judged by where it ends. The NUL case passes
    // its length, 10 + 1 + 16 = 27, because a std::string made from the bare literal would stop at
    // the NUL and test plain "inside.txt".
    const Case cases[] = {
        {"inside.txt", ""},
        {"link-in.txt", ""},
        {"not-there-yet.txt", ""},
        {"link-out.txt", "asset path 'link-out.txt' leads outside the content folder"},
        {"../outside.bin", "leaves the content folder"},
        {std::string("inside.txt\0../../etc/passwd", 27),
         "asset path 'inside.txt…' contains a NUL character"},
        {"/etc/passwd", "must be relative to the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string error = resolveError(store, c.path);
        if (*c.error == 0)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(AssetPaths, AGltfBufferOutsideTheContentFolderIsRefused) {
    Folders f;
    // A triangle whose buffer lives two folders up, outside content/.
    std::ofstream(f.top / "content" / "meshes" / "tri.gltf") << R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
      "buffers": [{"byteLength": 36, "uri": "../../outside.bin"}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                     "min": [0, 0, 0], "max": [1, 1, 0]}]})";
    World world;
    world.assets().setRoot((f.top / "content").string());
    try {
        world.assets().load<MeshData>("meshes/tri.gltf");
        ADD_FAILURE() << "read a buffer outside the content folder";
    } catch (const std::exception& e) {
        // outside.bin holds 6 bytes while the buffer asks for 36, so a load could also fail over
        // the size. Matching the text shows that the path was the reason.
        EXPECT_NE(std::string(e.what()).find("leads outside the content folder"), std::string::npos)
            << e.what();
    }
}

TEST(MeshFiles, AVertexThatIsNotAFinitePositionIsRefused) {
    Folders f;
    // Three vertices, the first with x = NaN.
    std::ofstream(f.top / "content" / "meshes" / "nan.gltf") << R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
      "buffers": [{"byteLength": 36,
                   "uri": "data:application/octet-stream;base64,AADAfwAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],
      "bufferViews": [{"buffer": 0, "byteLength": 36}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}]})";
    try {
        // Calls the loader directly with a full path, and the buffer is embedded in the file, so
        // the store's path rules play no part. 3 vertices x 3 floats x 4 bytes make the 36 bytes
        // declared.
        MeshData::loadGltf((f.top / "content" / "meshes" / "nan.gltf").string());
        ADD_FAILURE() << "loaded a NaN vertex";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("vertex 0 is not a finite position"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace wf
