#pragma once
// A mesh in GPU buffers, ready to draw as indexed triangles.

#include "engine/core/MeshData.h"
#include "engine/render/GlHandle.h"

namespace wf {

struct GpuMesh {
    GlVertexArray vertexArray;
    GlBuffer vertices;
    GlBuffer indices;
    GLsizei indexCount = 0;

    /// Uploads positions, normals (computed from the faces when absent) and uvs (zero when absent).
    /// Throws std::invalid_argument naming the mesh if indices or attribute counts do not fit.
    static GpuMesh upload(const MeshData& mesh);
};

}  // namespace wf
