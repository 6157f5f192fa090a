/*
 * Checks meshes from two sources, the built-in primitives and glTF files, against the same
 * geometric rules in expectWellFormed. The glTF files are written by the tests themselves:
 * writeQuadGltf packs a small quad with append and base64, and its arguments either vary the
 * format or break one thing at a time. One loaded quad is also drawn from both sides, which ties
 * the winding of its triangles to what the renderer culls. The broken files must each give an
 * error that names the file and the problem.
 */
#include "engine/core/MeshData.h"
#include "tests/engine/render/RenderTesting.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>

namespace wf {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// Every triangle's clockwise-front normal, cross(b − a, c − a), agrees with its vertex normals.
void expectWellFormed(const MeshData& m) {
    // A failed ASSERT leaves only this function; the calling test carries on with its own checks.
    ASSERT_FALSE(m.positions.empty());
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.uvs.size(), m.positions.size());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    for (const Vec2& uv : m.uvs) {
        ASSERT_GE(std::min(uv.x, uv.y), 0.0f);
        ASSERT_LE(std::max(uv.x, uv.y), 1.0f);
    }
    int wrong = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // Checked before the positions are read, because an index out of range would read past the
        // end of the vector.
        ASSERT_LT(std::max({a, b, c}), m.positions.size());
        // For a (0,0,0), b (0,1,0), c (1,0,0) this gives (0,0,−1). That points at a viewer on −z
        // looking along +z, who sees the corners run clockwise.
        const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << t / 3;
        // On curved shapes the three corner normals differ, so their sum stands for the triangle's
        // direction. Mismatches are counted rather than asserted, so a failure tells how many
        // triangles are wrong.
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << "triangles wound against their normals";
}

TEST(MeshData, PrimitivesHaveTheirSizesNormalsUvsAndClockwiseFronts) {
    struct Case {
        const char* name;
        Vec3 min, max;
    };
    // These bounds fix the shapes' sizes: the capsule and cylinder are 2 m tall and 1 m wide, and
    // the plane is flat and 10 m on a side.
    for (const Case& c :
         {Case{"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
          Case{"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
          Case{"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
          Case{"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}, Case{"plane", {-5, 0, -5}, {5, 0, 5}}}) {
        SCOPED_TRACE(c.name);
        const MeshData m = MeshData::primitive(c.name);
        EXPECT_EQ(m.path, std::string("primitive:") + c.name);
        expectWellFormed(m);
        // The bounds start inside out, so the first vertex replaces both.
        Vec3 lo{1e9f}, hi{-1e9f};
        for (const Vec3& p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lo[i], c.min[i], 1e-4f);
            EXPECT_NEAR(hi[i], c.max[i], 1e-4f);
        }
        // Normals of curved shapes point away from the axis or the centre, not inwards.
        for (size_t i = 0; i < m.positions.size(); ++i)
            if (glm::length(m.positions[i]) > 1e-3f) {
                // The shapes are centred on the origin, so a position doubles as the outward
                // direction. On the plane it is at right angles to the normal and gives 0, which
                // the small tolerance lets pass.
                ASSERT_GE(glm::dot(m.positions[i], m.normals[i]), -1e-4f);
            }
    }
    // The message has to quote the unknown name and list the valid ones.
    EXPECT_THAT([] { MeshData::primitive("Cube"); }, ::testing::ThrowsMessage<std::runtime_error>(AllOf(
                                                         HasSubstr("\"Cube\""), HasSubstr("box, sphere"))));
}

std::string base64(const std::vector<unsigned char>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, read out below as four 6-bit digits. Missing bytes
        // count as zero and their digits become '='. The single byte 77 gives the digits 19 and
        // 16, so "TQ==".
        const unsigned v = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

template <class T>
void append(std::vector<unsigned char>& out, std::initializer_list<T> values) {
    // Copies the bytes as they lie in memory, which on a little-endian machine is the order glTF
    // requires.
    for (T v : values) {
        unsigned char raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof v);
        out.insert(out.end(), raw, raw + sizeof raw);
    }
}

// A unit quad in glTF's xy plane facing +z (anticlockwise, as glTF fronts are), on a node moved
// by (2, 3, 0), as .gltf with the buffer inline or as .glb. `indexCount` and `index5` break it.
std::string writeQuadGltf(const std::string& name, int index5 = 3, int indexCount = 6,
                          bool withNormals = true, bool glb = false) {
    std::vector<unsigned char> buffer;
    // The explicit type sets the width of each element: 12 floats of 4 bytes make the 48 bytes
    // that the accessor offsets below rely on.
    append<float>(buffer, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});  // positions, 48 bytes
    append<float>(buffer, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});  // normals, 48 bytes
    append<float>(buffer, {0, 1, 1, 1, 1, 0, 0, 0});              // uvs, 32 bytes
    // The last index closes the second triangle, 0, 2, 3. The quad has four vertices, so a value
    // of 4 or more points outside it.
    append<std::uint16_t>(buffer, {0, 1, 2, 0, 2, static_cast<std::uint16_t>(index5)});  // 12 bytes
    // Without normals only the attribute is dropped. Their bytes stay in the buffer, so the other
    // offsets still hold.
    const std::string attributes =
        withNormals ? R"("POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2)" : R"("POSITION": 0, "TEXCOORD_0": 2)";
    // The buffer's 140 bytes are 128 for the vertices plus 12 for the indices. The translation is
    // on the root while the mesh is on its child, so a loader must pass transforms down. A .glb
    // leaves out the uri, which makes buffer 0 the binary chunk. `indexCount` changes only what
    // the JSON claims, as the buffer keeps six indices.
    const std::string json =
        R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "root", "translation": [2, 3, 0], "children": [1]}, {"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {)" +
        attributes + R"(}, "indices": 3}]}],
  "buffers": [{"byteLength": 140)" +
        (glb ? "" : R"(, "uri": "data:application/octet-stream;base64,)" + base64(buffer) + "\"") +
        R"(}],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 128},
    {"buffer": 0, "byteOffset": 128, "byteLength": 12}
  ],
  "accessors": [
    {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0,0,0], "max": [1,1,0]},
    {"bufferView": 0, "byteOffset": 48, "componentType": 5126, "count": 4, "type": "VEC3"},
    {"bufferView": 0, "byteOffset": 96, "componentType": 5126, "count": 4, "type": "VEC2"},
    {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "count": )" +
        std::to_string(indexCount) + R"(, "type": "SCALAR"}
  ]
})";
    const std::string path = testing::outputPath(name);
    std::ofstream out(path, std::ios::binary);
    if (!glb) {
        out << json;
        return path;
    }
    // Header, then a JSON chunk padded with spaces and a binary chunk padded with zeros.
    std::string text = json;
    // Chunks in a .glb must be multiples of four bytes long, so 141 would become 144. Spaces are
    // harmless after JSON.
    text.resize((text.size() + 3) / 4 * 4, ' ');
    buffer.resize((buffer.size() + 3) / 4 * 4, 0);
    std::vector<unsigned char> file;
    // Adds the 12-byte header and, for each chunk, 8 bytes of length and type plus its data. It
    // has to come after the padding, because the lengths include it.
    const auto total = static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + buffer.size());
    append<std::uint32_t>(file, {0x46546C67, 2, total, static_cast<std::uint32_t>(text.size()), 0x4E4F534A});
    file.insert(file.end(), text.begin(), text.end());
    append<std::uint32_t>(file, {static_cast<std::uint32_t>(buffer.size()), 0x004E4942});
    file.insert(file.end(), buffer.begin(), buffer.end());
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return path;
}

TEST(MeshData, LoadsGltfIntoLeftHandedAxesWithNodeTransform) {
    struct Case {
        const char* name;
        bool withNormals, glb;
    };
    // The file without normals must pass the same normal checks, so the loader has to work them
    // out from the triangles.
    for (const Case& c : {Case{"quad.gltf", true, false}, Case{"quad-no-normals.gltf", false, false},
                          Case{"quad.glb", true, true}}) {
        SCOPED_TRACE(c.name);
        const std::string file = writeQuadGltf(c.name, 3, 6, c.withNormals, c.glb);
        const MeshData m = MeshData::loadGltf(file);
        EXPECT_EQ(m.path, file);
        ASSERT_EQ(m.positions.size(), 4u);
        // Mirrored in x, so the asset's front (+z) and up (+y) stay, and its right comes out on +x.
        EXPECT_EQ(m.positions[0], Vec3(-2, 3, 0));
        // Vertex 2 is (1, 1, 0) in the file. The node moves it to (3, 4, 0) and the mirroring
        // makes it (−3, 4, 0).
        EXPECT_EQ(m.positions[2], Vec3(-3, 4, 0));
        for (const Vec3& n : m.normals) EXPECT_NEAR(glm::distance(n, vec3::forward), 0, 1e-5f);
        EXPECT_EQ(m.uvs[0], Vec2(0, 1));
        EXPECT_EQ(m.uvs[3], Vec2(0, 0));
        EXPECT_EQ(m.indices.size(), 6u);
        // Mirroring turns the cross product of corners 0, 1, 2 from +z to −z while the normals
        // still face +z, so this passes only if the loader also reverses each triangle.
        expectWellFormed(m);
    }
}

TEST(MeshData, GltfSeenFromItsFrontIsDrawn) {
    // The quad faces +z: a camera on +z looking back sees its front, one on −z sees its culled back.
    OffscreenContext context;
    Renderer renderer(context);
    RenderTarget target(64, 48);
    auto mesh = std::make_shared<const MeshData>(MeshData::loadGltf(writeQuadGltf("quad-view.gltf")));
    for (bool front : {true, false}) {
        FrameDesc frame = testing::baseFrame();
        // After loading, the quad spans x −3 to −2 and y 3 to 4, so the camera sits 3 m from its
        // centre. Yaw 180 turns it to look back along −z.
        frame.camera.position = {-2.5f, 3.5f, front ? 3.0f : -3.0f};
        frame.camera.rotation = fromEuler(0, front ? 180 : 0, 0);
        DrawItem item = testing::redBox(Mat4{1.0f});
        item.mesh = mesh;
        frame.items.push_back(item);
        renderer.render(frame, {}, target);
        const Image img = target.readPixels();
        img.savePng(testing::outputPath(front ? "gltf-front.png" : "gltf-back.png"));
        EXPECT_EQ(testing::isRed(testing::pixelAt(img, 32, 24)), front);
    }
}

TEST(MeshData, BrokenGltfIsAClearErrorNamingFileAndPlace) {
    const std::string notJson = testing::outputPath("broken.gltf");
    std::ofstream(notJson) << "{ this is not json";
    // This is valid JSON with a valid version, so the error has to come from the missing mesh and
    // not from parsing.
    const std::string noMesh = testing::outputPath("empty.gltf");
    std::ofstream(noMesh) << R"({"asset": {"version": "2.0"}})";
    struct Case {
        std::string file;
        std::string message;
    };
    // Index 9 is in the last slot, number 5. Eight indices need 16 bytes, but the view has 12.
    // Five fit into the view but are not a multiple of three.
    for (const Case& c :
         {Case{testing::outputPath("absent.gltf"), "cannot open"},
          Case{notJson, "not a readable glTF 2.0 file"}, Case{noMesh, "has no mesh"},
          Case{writeQuadGltf("bad-index.gltf", 9), "mesh 0 primitive 0: index 5 is 9 but there are 4"},
          Case{writeQuadGltf("short.gltf", 3, 8), "reaches past the end of its buffer view"},
          Case{writeQuadGltf("partial.gltf", 3, 5), "5 vertices do not make whole triangles"}}) {
        SCOPED_TRACE(c.file);
        try {
            MeshData::loadGltf(c.file);
            // Not fatal, so the remaining files are still tried.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_THAT(e.what(), AllOf(HasSubstr(c.file), HasSubstr(c.message)));
        }
    }
}

}  // namespace
}  // namespace wf
