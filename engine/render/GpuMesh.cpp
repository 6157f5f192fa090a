/*
 * Turns a mesh in main memory into a vertex array, a vertex buffer and an index buffer. The input
 * is checked first, so a mesh with bad counts or indices throws before any GL object exists. The
 * attributes are then interleaved into one array, with normals derived from the triangles if the
 * mesh brings none, and uploaded for static use. The calling thread needs a current GL context,
 * and its vertex array and array buffer bindings are reset to 0.
 */
#include "engine/render/GpuMesh.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace wf {

namespace {

// One vertex as it lies in the buffer. The attribute pointers in upload take their stride and
// offsets from this struct, so a new member also needs an attribute there.
struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

std::string nameOf(const MeshData& mesh) {
    return mesh.path.empty() ? std::string("mesh") : mesh.path;
}

}  // namespace

GpuMesh GpuMesh::upload(const MeshData& mesh) {
    const size_t n = mesh.positions.size();
    if (mesh.indices.size() % 3 != 0)
        throw std::invalid_argument(nameOf(mesh) + ": " + std::to_string(mesh.indices.size()) +
                                    " indices do not make whole triangles");
    if (!mesh.normals.empty() && mesh.normals.size() != n)
        throw std::invalid_argument(nameOf(mesh) + ": " + std::to_string(mesh.normals.size()) +
                                    " normals for " + std::to_string(n) + " positions");
    if (!mesh.uvs.empty() && mesh.uvs.size() != n)
        throw std::invalid_argument(nameOf(mesh) + ": " + std::to_string(mesh.uvs.size()) + " uvs for " +
                                    std::to_string(n) + " positions");
    // Every index must be below n, since the normals loop uses it unchecked on positions and
    // vertices. With 4 positions, index 3 passes and 4 throws.
    for (size_t i = 0; i < mesh.indices.size(); ++i)
        if (mesh.indices[i] >= n)
            throw std::invalid_argument(nameOf(mesh) + ": index " + std::to_string(i) + " is " +
                                        std::to_string(mesh.indices[i]) + " but there are " +
                                        std::to_string(n) + " positions");

    std::vector<Vertex> vertices(n);
    for (size_t i = 0; i < n; ++i) {
        vertices[i].position = mesh.positions[i];
        if (!mesh.normals.empty()) vertices[i].normal = mesh.normals[i];
        if (!mesh.uvs.empty()) vertices[i].uv = mesh.uvs[i];
    }
    if (mesh.normals.empty()) {
        // Smooth normals weighted by face area; clockwise fronts make cross(b − a, c − a) point out.
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            // The cross product is left at its own length, twice the triangle's area, which gives
            // the weighting. For a (0,0,0), b (0,0,1) and c (1,0,0) it is (0,1,0): length 1 for an
            // area of 0.5.
            const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
            const Vec3 face =
                glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            vertices[a].normal += face;
            vertices[b].normal += face;
            vertices[c].normal += face;
        }
        // A vertex that no triangle uses still has a zero sum here, which has no direction to
        // normalize.
        for (auto& v : vertices) v.normal = normalizedOrZero(v.normal);
    }

    GpuMesh gpu;
    gpu.vertexArray = GlVertexArray::generate();
    gpu.vertices = GlBuffer::generate();
    gpu.indices = GlBuffer::generate();
    gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
    // Bound before the rest, because the element buffer binding and the attribute setup below are
    // recorded in whichever vertex array is bound.
    gl::BindVertexArray(gpu.vertexArray.id());
    gl::BindBuffer(GL_ARRAY_BUFFER, gpu.vertices.id());
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                   vertices.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.id());
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                   GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    // The pointer calls capture the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex
    // buffer must still be bound. The last argument is a byte offset into it, not an address.
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<const void*>(offsetof(Vertex, position)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<const void*>(offsetof(Vertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    // Unbind the vertex array first: the element buffer binding belongs to it.
    gl::BindVertexArray(0);
    gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    gl::checkError(("uploading " + nameOf(mesh)).c_str());
    return gpu;
}

}  // namespace wf
