/*
 * Builds triangle meshes, either from a few built-in shapes or from the first mesh of a glTF file.
 * Both ways give left-handed vertices whose triangles satisfy one rule: cross(b - a, c - a) points
 * out of the front. For glTF, tinygltf parses the file, meshTransform finds where a node places
 * the mesh, and addPrimitive appends each primitive's triangles, reading through the bounds checks
 * of GltfReader. Bad data stops the load with a std::runtime_error naming the file. The
 * registration at the end makes the same loader available to the asset store.
 */
#include "engine/core/MeshData.h"

// Meshes need only geometry, so tinygltf decodes no images and writes none; this keeps it clear
// of the stb implementations that Image.cpp owns.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
#include <filesystem>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace wf {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// ---- primitives -------------------------------------------------------------------------

// Adds a quad facing `normal`, with `up` pointing to the top of the picture as seen from the front.
void addFace(MeshData& m, Vec3 centre, Vec3 normal, Vec3 up, float halfWidth, float halfHeight) {
    const Vec3 right = glm::cross(normal, up);  // left-handed: seen from the front, right is to the right
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const Vec3 r = right * halfWidth, u = up * halfHeight;
    // The corners run bottom-left, top-left, top-right, bottom-right. The uvs follow the same
    // order, with v = 1 at the bottom because the uv origin is the top-left of the image.
    m.positions.insert(m.positions.end(), {centre - r - u, centre - r + u, centre + r + u, centre + r - u});
    m.normals.insert(m.normals.end(), 4, normal);
    m.uvs.insert(m.uvs.end(), {{0, 1}, {0, 0}, {1, 0}, {1, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// One ring of a surface of revolution about y: radius, height, outward normal in the (radial, y)
// plane and the texture row.
struct ProfilePoint {
    float radius, y, normalRadial, normalY, v;
};

// Sweeps a top-to-bottom profile around the y axis; the seam repeats its column for the uvs.
void addLathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const auto columns = static_cast<std::uint32_t>(segments + 1);
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            // The sweep starts at +z and turns towards +x, so a quarter turn of phi lies on the x
            // axis. The winding of the triangles below depends on this direction.
            const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
            const float s = std::sin(phi), c = std::cos(phi);
            m.positions.push_back({p.radius * s, p.y, p.radius * c});
            m.normals.push_back(glm::normalize(Vec3{p.normalRadial * s, p.normalY, p.normalRadial * c}));
            m.uvs.push_back({static_cast<float>(j) / static_cast<float>(segments), p.v});
        }
    }
    for (std::uint32_t i = 0; i + 1 < profile.size(); ++i) {
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            // a and b are neighbours in the upper row, c and d lie below them. With 32 segments a
            // row has 33 columns, so i = 1, j = 2 gives a = base + 35, b = base + 36, c = base +
            // 68 and d = base + 69.
            const std::uint32_t a = base + i * columns + j, b = a + 1, c = a + columns, d = c + 1;
            // Rows at a pole collapse to a point; their triangles have no area.
            if (profile[i].radius > 0) m.indices.insert(m.indices.end(), {a, d, b});
            if (profile[i + 1].radius > 0) m.indices.insert(m.indices.end(), {a, c, d});
        }
    }
}

// A flat disc at height y facing up (+1) or down (−1).
void addDisc(MeshData& m, float radius, float y, float facing, int segments) {
    const auto centre = static_cast<std::uint32_t>(m.positions.size());
    const Vec3 normal{0, facing, 0};
    m.positions.push_back({0, y, 0});
    m.normals.push_back(normal);
    m.uvs.push_back({0.5f, 0.5f});
    for (int j = 0; j <= segments; ++j) {
        const float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        const float x = radius * std::sin(phi), z = radius * std::cos(phi);
        m.positions.push_back({x, y, z});
        m.normals.push_back(normal);
        // `facing` flips v so that the picture is not mirrored when seen from below. For radius
        // 0.5, the rim point at z = 0.5 gets uv (0.5, 0) on an upward disc and (0.5, 1) on a
        // downward one.
        m.uvs.push_back({0.5f + x / (2 * radius), 0.5f - facing * z / (2 * radius)});
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
        const std::uint32_t a = centre + 1 + j, b = a + 1;
        // a to b turns from +z towards +x, and z × x is +y, so this order faces up; the downward
        // disc needs the opposite one.
        if (facing > 0)
            m.indices.insert(m.indices.end(), {centre, a, b});
        else
            m.indices.insert(m.indices.end(), {centre, b, a});
    }
}

constexpr int kSegments = 32;
constexpr int kRings = 16;

MeshData box() {
    MeshData m;
    // Each face brings its own four vertices, 24 in all, so that normals stay flat and every side
    // shows the whole texture. The top and bottom faces need a horizontal `up`, as one parallel to
    // the normal would make the cross product in addFace zero.
    addFace(m, {0, 0, -0.5f}, vec3::back, vec3::up, 0.5f, 0.5f);
    addFace(m, {0, 0, 0.5f}, vec3::forward, vec3::up, 0.5f, 0.5f);
    addFace(m, {-0.5f, 0, 0}, vec3::left, vec3::up, 0.5f, 0.5f);
    addFace(m, {0.5f, 0, 0}, vec3::right, vec3::up, 0.5f, 0.5f);
    addFace(m, {0, 0.5f, 0}, vec3::up, vec3::forward, 0.5f, 0.5f);
    addFace(m, {0, -0.5f, 0}, vec3::down, vec3::back, 0.5f, 0.5f);
    return m;
}

MeshData sphere() {
    MeshData m;
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= kRings; ++i) {
        const float theta = kPi * static_cast<float>(i) / kRings;
        // The poles get an exact zero, because sin of a float pi is only close to it and addLathe
        // tells poles by their radius.
        const float s = i == 0 || i == kRings ? 0.0f : std::sin(theta);
        profile.push_back(
            {0.5f * s, 0.5f * std::cos(theta), s, std::cos(theta), static_cast<float>(i) / kRings});
    }
    addLathe(m, profile, kSegments);
    return m;
}

MeshData capsule() {
    // Hemispheres of radius 0.5 centred at y = ±0.5, joined by a straight side.
    MeshData m;
    std::vector<ProfilePoint> profile;
    const int half = kRings / 2;
    for (int cap = 0; cap < 2; ++cap) {
        const float centreY = cap == 0 ? 0.5f : -0.5f;
        for (int i = 0; i <= half; ++i) {
            // The angle runs on across both caps: steps 0 to 8 for the upper one, 8 to 16 for the
            // lower. The equator therefore appears twice, at y = 0.5 and y = -0.5, and the strip
            // addLathe puts between these two rows is the straight side.
            const float theta = kPi * 0.5f * static_cast<float>(cap * half + i) / half;
            const bool pole = (cap == 0 && i == 0) || (cap == 1 && i == half);
            const float s = pole ? 0.0f : std::sin(theta);
            const float y = centreY + 0.5f * std::cos(theta);
            // v follows the height rather than the angle, so the texture is spread evenly along y:
            // y = 1 gives 0, y = 0.5 gives 0.25 and y = -1 gives 1.
            profile.push_back({0.5f * s, y, s, std::cos(theta), (1.0f - y) / 2.0f});
        }
    }
    addLathe(m, profile, kSegments);
    return m;
}

MeshData cylinder() {
    MeshData m;
    // The side and the two discs share no vertices, which keeps the rim a hard edge: each rim
    // point has one outward normal and one vertical one.
    addLathe(m, {{0.5f, 1, 1, 0, 0}, {0.5f, -1, 1, 0, 1}}, kSegments);
    addDisc(m, 0.5f, 1, 1, kSegments);
    addDisc(m, 0.5f, -1, -1, kSegments);
    return m;
}

MeshData plane() {
    // 10 × 10 cells, so it lights and fogs like a ground plane rather than one huge quad.
    MeshData m;
    constexpr int cells = 10;
    for (int row = 0; row <= cells; ++row) {
        for (int col = 0; col <= cells; ++col) {
            const float u = static_cast<float>(col) / cells, v = static_cast<float>(row) / cells;
            m.positions.push_back({-5 + 10 * u, 0, 5 - 10 * v});  // row 0 is the far (+z) edge
            m.normals.push_back(vec3::up);
            m.uvs.push_back({u, v});
        }
    }
    for (std::uint32_t row = 0; row < cells; ++row) {
        for (std::uint32_t col = 0; col < cells; ++col) {
            // A row has 11 vertices for its 10 cells, hence the cells + 1: row 1, column 2 gives a
            // = 13, b = 14, c = 24, d = 25.
            const std::uint32_t a = row * (cells + 1) + col, b = a + 1, c = a + cells + 1, d = c + 1;
            // Seen from above: a top-left, b top-right, c bottom-left, d bottom-right.
            m.indices.insert(m.indices.end(), {c, a, b, c, b, d});
        }
    }
    return m;
}

// ---- glTF -------------------------------------------------------------------------------

bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // Reporting success lets the load go on without pixels; false would make tinygltf reject a
    // file over a texture the mesh does not need.
    return true;
}

// Checked access to one accessor's elements.
struct Elements {
    // Points into a buffer of the tinygltf model, so it is valid only as long as that model lives
    // and is unchanged. at() does not check its index; callers stay below count.
    const unsigned char* data = nullptr;
    size_t stride = 0;
    size_t count = 0;
    int componentType = 0;
    bool normalized = false;
    const unsigned char* at(size_t i) const { return data + i * stride; }
};

// Carries the file name for error messages and a reference to the model, which must outlive the
// reader.
class GltfReader {
public:
    GltfReader(const std::string& file, const tinygltf::Model& model) : file_(file), model_(model) {}

    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw std::runtime_error(file_ + ": " + where + ": " + what);
    }

    // Follows accessor, buffer view and buffer in turn, checking each index before it is used,
    // then proves that the last element ends inside the view. After that, callers may read any
    // element below `count` without further checks. `componentTypes` lists the storage types the
    // caller can decode.
    Elements elements(int index, int type, std::initializer_list<int> componentTypes,
                      const std::string& where) const {
        const std::string name = where + " (accessor " + std::to_string(index) + ")";
        if (index < 0 || static_cast<size_t>(index) >= model_.accessors.size())
            fail(name, "no such accessor");
        const tinygltf::Accessor& a = model_.accessors[static_cast<size_t>(index)];
        if (a.sparse.isSparse) fail(name, "sparse accessors are not supported");
        if (a.type != type) fail(name, "has the wrong element type");
        bool knownComponent = false;
        for (int c : componentTypes) knownComponent |= c == a.componentType;
        if (!knownComponent)
            fail(name, "has an unsupported component type " + std::to_string(a.componentType));
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= model_.bufferViews.size())
            fail(name, "has no buffer view");
        const tinygltf::BufferView& view = model_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= model_.buffers.size())
            fail(name, "its buffer view has no buffer");
        const tinygltf::Buffer& buffer = model_.buffers[static_cast<size_t>(view.buffer)];
        const int stride = a.ByteStride(view);
        if (stride <= 0) fail(name, "has an invalid byte stride");
        const size_t elementSize =
            static_cast<size_t>(
                tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType))) *
            static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)));
        // Subtracting from the buffer size, once the offset is known to fit, avoids a sum of
        // offset and length that could wrap around.
        if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
            fail(name, "its buffer view reaches past the end of its buffer");
        if (a.count > 0) {
            const size_t maxCount = std::numeric_limits<size_t>::max() / static_cast<size_t>(stride);
            const size_t last = a.count - 1;
            // The last element needs only its own size, not a full stride, as interleaved data may
            // end right after it: 3 vec3 floats at stride 32 need 2 * 32 + 12 = 76 bytes. The
            // tests before it run first so that neither the product nor the subtraction can wrap.
            if (last >= maxCount || a.byteOffset > view.byteLength ||
                last * static_cast<size_t>(stride) + elementSize > view.byteLength - a.byteOffset)
                fail(name, "reaches past the end of its buffer view");
        }
        return {buffer.data.data() + view.byteOffset + a.byteOffset, static_cast<size_t>(stride), a.count,
                a.componentType, a.normalized};
    }

    const std::string& file() const { return file_; }

private:
    std::string file_;
    const tinygltf::Model& model_;
};

float readFloat(const unsigned char* p) {
    float f;
    // Copying the bytes avoids a misaligned read, since a pointer into a byte buffer need not be
    // aligned for float.
    std::memcpy(&f, p, sizeof f);
    return f;
}

// A uv component stored as float or as a normalised unsigned integer.
float readUvComponent(const Elements& e, const unsigned char* p) {
    // Integer uvs are mapped to 0…1 by dividing by the type's maximum, so a byte of 255 becomes 1
    // and 51 becomes 0.2.
    if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return *p / 255.0f;
    if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
        std::uint16_t s;
        std::memcpy(&s, p, sizeof s);
        return s / 65535.0f;
    }
    return readFloat(p);
}

std::uint32_t readIndex(const Elements& e, size_t i) {
    const unsigned char* p = e.at(i);
    if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return *p;
    if (e.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
        std::uint16_t s;
        std::memcpy(&s, p, sizeof s);
        return s;
    }
    // The caller let elements() accept only 8, 16 and 32 bit unsigned indices, so what is left
    // here is 32 bit.
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A node's full matrix takes precedence over its separate parts. The parts are multiplied as
// translation * rotation * scale, so that scale acts on a vertex first; each missing part counts
// as identity. Array lengths are checked before anything is indexed.
Mat4 localMatrix(const GltfReader& reader, const tinygltf::Node& node, int index) {
    const std::string where = "node " + std::to_string(index);
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16) reader.fail(where, "matrix must have 16 numbers");
        Mat4 m;
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
        return m;  // glTF stores columns first, as glm does
    }
    if (!node.translation.empty() && node.translation.size() != 3)
        reader.fail(where, "translation must have 3 numbers");
    if (!node.rotation.empty() && node.rotation.size() != 4)
        reader.fail(where, "rotation must have 4 numbers");
    if (!node.scale.empty() && node.scale.size() != 3) reader.fail(where, "scale must have 3 numbers");
    Mat4 m{1.0f};
    if (!node.translation.empty())
        m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
    if (!node.rotation.empty()) {
        // glTF writes x, y, z, w; glm's constructor takes w first.
        const Quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                     static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        m = m * glm::mat4_cast(glm::normalize(q));
    }
    if (!node.scale.empty()) m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// World matrix (in glTF's own axes) of the first node in the scene that shows mesh `meshIndex`.
Mat4 meshTransform(const GltfReader& reader, const tinygltf::Model& model, int meshIndex) {
    std::vector<int> roots;
    // A file that names no default scene gets scene 0.
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (static_cast<size_t>(sceneIndex) < model.scenes.size()) {
        roots = model.scenes[static_cast<size_t>(sceneIndex)].nodes;
    } else {
        // Without a usable scene, the roots are the nodes that no other node lists as a child.
        // Child indices out of range are passed over here, and visit() reports them if it reaches
        // their parent.
        std::vector<bool> isChild(model.nodes.size(), false);
        for (const auto& n : model.nodes)
            for (int c : n.children)
                if (c >= 0 && static_cast<size_t>(c) < model.nodes.size())
                    isChild[static_cast<size_t>(c)] = true;
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (!isChild[i]) roots.push_back(static_cast<int>(i));
    }
    std::vector<bool> visited(model.nodes.size(), false);
    // Walks depth first, parent before children, multiplying matrices on the way down. It is a
    // std::function because the lambda has to call itself.
    std::function<bool(int, const Mat4&, Mat4&)> visit = [&](int index, const Mat4& parent, Mat4& out) {
        if (index < 0 || static_cast<size_t>(index) >= model.nodes.size())
            reader.fail("node " + std::to_string(index), "no such node");
        // A node reached twice means a cycle or a shared child; the file is not a tree.
        if (visited[static_cast<size_t>(index)])
            reader.fail("node " + std::to_string(index), "appears twice in the node hierarchy");
        visited[static_cast<size_t>(index)] = true;
        const tinygltf::Node& node = model.nodes[static_cast<size_t>(index)];
        const Mat4 world = parent * localMatrix(reader, node, index);
        // The first match ends the whole search, so a mesh shown by several nodes takes the
        // transform of the first one only, and nodes after it are not checked.
        if (node.mesh == meshIndex) {
            out = world;
            return true;
        }
        for (int child : node.children)
            if (visit(child, world, out)) return true;
        return false;
    };
    Mat4 result{1.0f};
    for (int root : roots)
        if (visit(root, Mat4{1.0f}, result)) return result;
    return Mat4{1.0f};  // a mesh no node shows is taken as it is stored
}

// Appends one primitive to `out` in four steps: collect the vertex order, turn it into a triangle
// list, write positions, normals and uvs, and finally add the indices. Positions, normals and uvs
// must each grow by the same n entries, because the next primitive takes its base from the
// position count. `anyUvs` is set but never cleared here.
void addPrimitive(const GltfReader& reader, const tinygltf::Primitive& primitive, const std::string& where,
                  const Mat4& transform, MeshData& out, bool& anyUvs) {
    // A negative mode means the file gave none, for which glTF prescribes triangles.
    const int mode = primitive.mode < 0 ? TINYGLTF_MODE_TRIANGLES : primitive.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN)
        return;  // points and lines have no surface to draw or collide with
    const auto attribute = [&](const char* name) {
        const auto it = primitive.attributes.find(name);
        return it == primitive.attributes.end() ? -1 : it->second;
    };
    const int positionIndex = attribute("POSITION");
    if (positionIndex < 0) reader.fail(where, "has no POSITION attribute");
    const Elements positions = reader.elements(positionIndex, TINYGLTF_TYPE_VEC3,
                                               {TINYGLTF_COMPONENT_TYPE_FLOAT}, where + " POSITION");
    const size_t n = positions.count;
    const size_t base = out.positions.size();
    // Indices are stored as 32 bit numbers, and this keeps base + index from overflowing them.
    if (base + n > std::numeric_limits<std::uint32_t>::max()) reader.fail(where, "has too many vertices");

    std::vector<std::uint32_t> order;
    if (primitive.indices >= 0) {
        const Elements indices =
            reader.elements(primitive.indices, TINYGLTF_TYPE_SCALAR,
                            {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                            where + " indices");
        order.reserve(indices.count);
        for (size_t i = 0; i < indices.count; ++i) {
            const std::uint32_t v = readIndex(indices, i);
            // Later loops use these values to index positions and normals directly, so this check
            // is what keeps them in range.
            if (v >= n)
                reader.fail(where, "index " + std::to_string(i) + " is " + std::to_string(v) +
                                       " but there are " + std::to_string(n) + " vertices");
            order.push_back(v);
        }
    } else {
        for (size_t i = 0; i < n; ++i) order.push_back(static_cast<std::uint32_t>(i));
    }

    std::vector<std::uint32_t> triangles;
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        if (order.size() % 3 != 0)
            reader.fail(where, std::to_string(order.size()) + " vertices do not make whole triangles");
        triangles = std::move(order);
    } else {
        // Each vertex from the third on adds one triangle. Every second strip triangle swaps its
        // first two vertices to keep the winding: 0 1 2 3 4 gives (0,1,2), (2,1,3), (2,3,4). A fan
        // of 0 1 2 3 gives (0,1,2), (0,2,3). Fewer than three vertices give nothing.
        for (size_t i = 2; i < order.size(); ++i) {
            if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
                triangles.insert(triangles.end(), {order[0], order[i - 1], order[i]});
            else if (i % 2 == 0)
                triangles.insert(triangles.end(), {order[i - 2], order[i - 1], order[i]});
            else
                triangles.insert(triangles.end(), {order[i - 1], order[i - 2], order[i]});
        }
    }

    // glTF is right-handed with anticlockwise fronts. Mirroring x gives our left-handed axes with
    // the asset's front still on +z and up on +y; it also negates every cross product, so the
    // triangles are reversed to keep cross(b − a, c − a) pointing out of the front. A mirroring
    // node transform has already reversed them once, and then they stay as they are.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
    const bool reverse = glm::determinant(glm::mat3(transform)) >= 0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        if (reverse) std::swap(triangles[t + 1], triangles[t + 2]);
    // Every stored vertex is copied, even one no triangle uses, so that the file's indices stay
    // valid after adding base.
    for (size_t i = 0; i < n; ++i) {
        const unsigned char* p = positions.at(i);
        Vec3 v = Vec3(transform * Vec4(readFloat(p), readFloat(p + 4), readFloat(p + 8), 1.0f));
        // One NaN or infinite vertex poisons the collision tree and the bounds of everything drawn.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            reader.fail(where, "vertex " + std::to_string(i) + " is not a finite position");
        out.positions.push_back({-v.x, v.y, v.z});
    }
    const int normalIndex = attribute("NORMAL");
    if (normalIndex >= 0) {
        const Elements normals = reader.elements(normalIndex, TINYGLTF_TYPE_VEC3,
                                                 {TINYGLTF_COMPONENT_TYPE_FLOAT}, where + " NORMAL");
        // The loop below reads n normals, while elements() only vouched for as many as the
        // accessor holds.
        if (normals.count != n) reader.fail(where, "NORMAL and POSITION counts differ");
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* p = normals.at(i);
            Vec3 v = normalizedOrZero(normalMatrix * Vec3(readFloat(p), readFloat(p + 4), readFloat(p + 8)));
            out.normals.push_back({-v.x, v.y, v.z});
        }
    } else {
        // Area-weighted face normals.
        out.normals.resize(base + n, Vec3{0});
        // The positions are already mirrored and the triangles already reversed, so the cross
        // product points outwards. Its length is twice the triangle's area, which gives larger
        // faces more weight at shared vertices.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
            const size_t a = base + triangles[t], b = base + triangles[t + 1], c = base + triangles[t + 2];
            const Vec3 face =
                glm::cross(out.positions[b] - out.positions[a], out.positions[c] - out.positions[a]);
            out.normals[a] += face;
            out.normals[b] += face;
            out.normals[c] += face;
        }
        // A vertex that no triangle with area touches keeps a zero normal instead of becoming NaN.
        for (size_t i = base; i < base + n; ++i) out.normals[i] = normalizedOrZero(out.normals[i]);
    }
    const int uvIndex = attribute("TEXCOORD_0");
    if (uvIndex >= 0) {
        const Elements uvs =
            reader.elements(uvIndex, TINYGLTF_TYPE_VEC2,
                            {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                             TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                            where + " TEXCOORD_0");
        if (uvs.count != n) reader.fail(where, "TEXCOORD_0 and POSITION counts differ");
        // The second component follows the first directly, 4, 2 or 1 bytes on depending on the
        // storage type.
        const size_t componentSize = static_cast<size_t>(
            tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(uvs.componentType)));
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* p = uvs.at(i);
            // glTF's uv origin is the top-left of the image, as ours is.
            out.uvs.push_back({readUvComponent(uvs, p), readUvComponent(uvs, p + componentSize)});
        }
        anyUvs = true;
    } else {
        // Zeros fill the gap so that uvs stay in step with positions when another primitive does
        // have them.
        out.uvs.resize(base + n, Vec2{0});
    }
    // File indices count from the primitive's own first vertex: with 24 vertices already present,
    // index 2 becomes 26.
    for (std::uint32_t index : triangles) out.indices.push_back(static_cast<std::uint32_t>(base + index));
}

}  // namespace

MeshData MeshData::primitive(const std::string& name) {
    MeshData m;
    if (name == "box")
        m = box();
    else if (name == "sphere")
        m = sphere();
    else if (name == "capsule")
        m = capsule();
    else if (name == "cylinder")
        m = cylinder();
    else if (name == "plane")
        m = plane();
    else
        throw std::runtime_error("unknown primitive mesh \"" + name +
                                 "\" (known: box, sphere, capsule, cylinder, plane)");
    // The prefix marks the mesh as built in, so a box has the path "primitive:box" where a loaded
    // mesh has a file path.
    m.path = "primitive:" + name;
    return m;
}

namespace {

// Buffers and images a glTF file names are read only from inside the content folder.
bool containedRead(std::vector<unsigned char>* out, std::string* err, const std::string& file, void* root) {
    // An exception from requireInside becomes an error text and false, the way tinygltf expects a
    // failed read to be reported. `root` is the pointer to containingRoot that loadGltf registers
    // with the callbacks.
    try {
        requireInside(*static_cast<const std::string*>(root), file, "glTF resource '" + file + "'");
    } catch (const std::exception& e) {
        if (err) *err += e.what();
        return false;
    }
    return tinygltf::ReadWholeFile(out, err, file, nullptr);
}

}  // namespace

MeshData MeshData::loadGltf(const std::string& file, const std::string& root) {
    // The first four bytes, not the file extension, decide between binary and text glTF. A shorter
    // file leaves zeros here and is parsed as text.
    char magic[4] = {};
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error(file + ": cannot open glTF file");
        in.read(magic, sizeof magic);
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&skipImage, nullptr);
    // The callbacks take a non-const pointer, hence this copy of root; it must stay alive until
    // loading is done.
    std::string containingRoot = root;
    if (!root.empty())
        loader.SetFsCallbacks({&tinygltf::FileExists, &tinygltf::ExpandFilePath, &containedRead,
                               &tinygltf::WriteWholeFile, &containingRoot});
    tinygltf::Model model;
    std::string error, warning;
    const bool binary = std::memcmp(magic, "glTF", 4) == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, file)
                           : loader.LoadASCIIFromFile(&model, &error, &warning, file);
    if (!ok) {
        while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
        throw std::runtime_error(
            file + ": not a readable glTF 2.0 file: " + (error.empty() ? "unknown error" : error));
    }
    // Mesh 0 is the only one read, and the code below indexes it without a further test.
    if (model.meshes.empty()) throw std::runtime_error(file + ": has no mesh");

    const GltfReader reader(file, model);
    const Mat4 transform = meshTransform(reader, model, 0);
    MeshData out;
    bool anyUvs = false;
    const auto& primitives = model.meshes[0].primitives;
    for (size_t i = 0; i < primitives.size(); ++i)
        addPrimitive(reader, primitives[i], "mesh 0 primitive " + std::to_string(i), transform, out, anyUvs);
    // Points and lines are skipped by addPrimitive, so a mesh made only of them ends up here.
    if (out.indices.empty()) throw std::runtime_error(file + ": mesh 0 has no triangles");
    // If no primitive had uvs, the zero fill carries no information, and an empty list tells users
    // of the mesh so.
    if (!anyUvs) out.uvs.clear();
    out.path = file;
    return out;
}

}  // namespace wf

#include "engine/core/Assets.h"

namespace wf {
namespace {
// "Mesh" assets are glTF files (.gltf/.glb); primitives are named by components directly.
const AssetRegistration<MeshData> kMeshAsset("Mesh", [](const std::string& file, AssetStore& store) {
    auto mesh = std::make_shared<MeshData>(MeshData::loadGltf(file, store.root()));
    // Replaces the file path set by loadGltf with one relative to the content folder, so it does
    // not depend on where that folder lies.
    mesh->path = std::filesystem::relative(file, store.root()).string();
    return mesh;
});
}  // namespace
}  // namespace wf
