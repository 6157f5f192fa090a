/*
 * Loads one-object scenes from a temporary content folder and checks how the mesh, material and
 * colour fields of a MeshRenderer become loaded assets and a drawn material. A test first writes
 * the files it needs, then makes a TestWorld whose content root is that folder, and passes the
 * fields through loadRenderer. An empty result means the scene loaded, so the component can be
 * looked up and inspected. Otherwise the result is the text of the LevelDataError, which the
 * refusal test searches for the place and the reason.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "tests/engine/render/RenderTesting.h"
#include "tests/support/TestWorld.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace wf {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A content folder of its own, with material files written by each test.
class RenderAssetsTest : public ::testing::Test {
protected:
    // The running test's name picks the folder, so tests of this fixture don't see one another's
    // files. Leftovers of an earlier run go first, because a stale file could let a load succeed
    // that should fail.
    void SetUp() override {
        root = fs::path(testing::outputPath("assets")) /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "materials");
        fs::create_directories(root / "textures");
        Image tex;
        tex.width = tex.height = 2;
        // 2 × 2 pixels of 4 channels make 16 bytes; alpha is 200 like the colours.
        tex.rgba.assign(16, 200);
        tex.savePng((root / "textures/grey.png").string());
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // world loads it. It makes no folders: the parent of path must already exist.
    void write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    WorldOptions options() {
        WorldOptions o = TestWorld::defaultOptions();
        o.contentRoot = root.string();
        return o;
    }
    /// Loads a one-object scene with a MeshRenderer of these fields; returns the error text or "".
    std::string loadRenderer(TestWorld& w, const std::string& fields) {
        try {
            // fields is pasted in as it is, so it must be a whole JSON object; the tail closes the
            // component, the object and the root around it.
            w.load(R"({"objects": [{"name": "Thing", "components": [{"type": "MeshRenderer", "fields": )" +
                   fields + "}]}]}");
            return "";
        } catch (const LevelDataError& e) {
            return e.what();
        }
    }
    fs::path root;
};

TEST_F(RenderAssetsTest, PrimitivesAndMaterialsLoadFromLevelData) {
    write(
        "materials/bark.json",
        R"({"color": [0.5, 0.25, 0, 1], "texture": "textures/grey.png", "tiling": 1.5, "rim": 0.4, "unlit": true})");
    TestWorld w(options());
    ASSERT_EQ(loadRenderer(w, R"({"mesh": "primitive:capsule", "material": "materials/bark.json"})"), "");
    const MeshRenderer& mr = w.component<MeshRenderer>("Thing");
    ASSERT_TRUE(mr.mesh);
    EXPECT_EQ(mr.mesh->path, "primitive:capsule");
    EXPECT_EQ(mr.mesh->indices.size(), MeshData::primitive("capsule").indices.size());
    const Material m = mr.drawnMaterial();
    EXPECT_EQ(m.color, (Color{0.5f, 0.25f, 0, 1}));
    ASSERT_TRUE(m.texture);
    EXPECT_EQ(m.texture->width, 2);
    EXPECT_EQ(m.tiling, 1.5f);
    EXPECT_EQ(m.rim, 0.4f);
    EXPECT_TRUE(m.unlit);

    // Goes through the asset loader rather than MeshData::primitive, so a listed path that the
    // loader doesn't know shows up here by name.
    for (const auto& path : primitiveMeshPaths())
        EXPECT_NO_THROW((void)w->assets().load<MeshData>(path)) << path;
}

TEST_F(RenderAssetsTest, GltfMeshesLoadByTheirContentPath) {
    // One clockwise triangle, its buffer inline.
    fs::create_directories(root / "models");
    // The first view holds three corners of three 4-byte numbers, 36 bytes, and the second three
    // 2-byte indices, 6 bytes. The last 2 of the 44 bytes belong to neither view.
    write("models/tri.gltf", R"({"asset": {"version": "2.0"},
      "buffers": [{"byteLength": 44, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAAAAAAAAgD8AAAAAAACAPwAAAAAAAAAAAAABAAIAAAA="}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]})");
    TestWorld w(options());
    ASSERT_EQ(loadRenderer(w, R"({"mesh": "models/tri.gltf"})"), "");
    const MeshRenderer& mr = w.component<MeshRenderer>("Thing");
    ASSERT_TRUE(mr.mesh);
    EXPECT_EQ(mr.mesh->path, "models/tri.gltf");
    EXPECT_EQ(mr.mesh->indices.size(), 3u);
}

TEST_F(RenderAssetsTest, InlineColourReplacesTheMaterialColourAndKeepsTheTexture) {
    write("materials/bark.json", R"({"color": "#804000", "texture": "textures/grey.png"})");
    TestWorld w(options());
    ASSERT_EQ(
        loadRenderer(
            w, R"({"mesh": "primitive:box", "material": "materials/bark.json", "color": [0, 1, 0, 1]})"),
        "");
    MeshRenderer& mr = w.component<MeshRenderer>("Thing");
    EXPECT_EQ(mr.drawnMaterial().color, (Color{0, 1, 0, 1}));
    EXPECT_TRUE(mr.drawnMaterial().texture);
    // With the inline colour gone the material's own shows through, which proves that
    // drawnMaterial works from the current fields and that the override never changed the shared
    // material.
    mr.color.reset();
    EXPECT_EQ(mr.drawnMaterial().color, (Color{128 / 255.0f, 64 / 255.0f, 0, 1}));
    mr.material = {};
    EXPECT_EQ(mr.drawnMaterial().color, Color{}) << "no material: white";
    EXPECT_FALSE(mr.drawnMaterial().texture);
}

TEST_F(RenderAssetsTest, BrokenMeshAndMaterialDataIsRefusedWithFilePointerAndReason) {
    write("materials/typo.json", R"({"colour": [1, 0, 0, 1]})");
    write("materials/badcolor.json", R"({"color": "red"})");
    write("materials/notex.json", R"({"texture": "textures/missing.png"})");
    write("materials/broken.json", R"({"color": [1, 0, 0, 1)");
    write("materials/badrim.json", R"({"rim": 2})");
    write("materials/badtiling.json", R"({"tiling": "big"})");
    write("materials/badunlit.json", R"({"unlit": 1})");
    const std::string ptr = "/objects/0/components/0/fields/";
    const struct {
        const char* fields;
        // Every one of these substrings must occur in the error text.
        std::vector<std::string> expected;
    } cases[] = {
        {R"({"mesh": "primitive:cube"})", {ptr + "mesh", "Mesh 'primitive:cube' not found"}},
        {R"({"mesh": 3})", {ptr + "mesh", "expected the path of a Mesh"}},
        {R"({"material": "materials/typo.json"})",
         {ptr + "material",
          "materials/typo.json: /colour: unknown key 'colour' of a material (did you mean 'color'?)"}},
        {R"({"material": "materials/badcolor.json"})",
         {"materials/badcolor.json: /color: expected a colour"}},
        {R"({"material": "materials/notex.json"})",
         {"materials/notex.json: /texture: Texture 'textures/missing.png' not found"}},
        {R"({"material": "materials/broken.json"})", {"materials/broken.json: malformed JSON"}},
        {R"({"material": "materials/badrim.json"})",
         {"materials/badrim.json: /rim: expected a number from 0 to 1, got 2"}},
        {R"({"material": "materials/badtiling.json"})",
         {"materials/badtiling.json: /tiling: expected metres, 0 or more, got a string"}},
        {R"({"material": "materials/badunlit.json"})",
         {"materials/badunlit.json: /unlit: expected true or false, got a whole number"}},
        {R"({"material": "materials/none.json"})", {"Material 'materials/none.json' not found"}},
        {R"({"color": "reddish"})",
         {ptr + "color", "expected a colour [r, g, b, a] (0…1), \"#rrggbb\" or null"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new world for each case, so nothing loaded or cached by one case can affect the next;
        // the files on disk are shared.
        TestWorld w(options());
        const std::string error = loadRenderer(w, c.fields);
        for (const auto& e : c.expected) EXPECT_THAT(error, HasSubstr(e));
    }
}

}  // namespace
}  // namespace wf
