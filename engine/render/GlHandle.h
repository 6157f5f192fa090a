#pragma once
// Owning, move-only names of OpenGL objects, so that no buffer, texture or program outlives
// its owner or leaks on an exception. The owning context must be current when one is destroyed.

#include "engine/render/Gl.h"

#include <utility>

namespace wf {

enum class GlKind { Buffer, VertexArray, Texture, Sampler, Framebuffer, Renderbuffer, Program, Shader };

/// One OpenGL object name of kind K; 0 means none.
template <GlKind K>
class GlHandle {
public:
    GlHandle() = default;
    explicit GlHandle(GLuint id) : id_(id) {}
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;
    GlHandle(GlHandle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    GlHandle& operator=(GlHandle&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    ~GlHandle() { reset(); }

    /// A fresh object of this kind (not for programs and shaders, which need their own calls).
    static GlHandle generate() {
        GLuint id = 0;
        if constexpr (K == GlKind::Buffer) gl::GenBuffers(1, &id);
        if constexpr (K == GlKind::VertexArray) gl::GenVertexArrays(1, &id);
        if constexpr (K == GlKind::Texture) gl::GenTextures(1, &id);
        if constexpr (K == GlKind::Sampler) gl::GenSamplers(1, &id);
        if constexpr (K == GlKind::Framebuffer) gl::GenFramebuffers(1, &id);
        if constexpr (K == GlKind::Renderbuffer) gl::GenRenderbuffers(1, &id);
        static_assert(K != GlKind::Program && K != GlKind::Shader, "use CreateProgram / CreateShader");
        return GlHandle(id);
    }

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

    /// Deletes the object now; the handle reads empty afterwards.
    void reset() {
        if (!id_) return;
        if constexpr (K == GlKind::Buffer) gl::DeleteBuffers(1, &id_);
        if constexpr (K == GlKind::VertexArray) gl::DeleteVertexArrays(1, &id_);
        if constexpr (K == GlKind::Texture) gl::DeleteTextures(1, &id_);
        if constexpr (K == GlKind::Sampler) gl::DeleteSamplers(1, &id_);
        if constexpr (K == GlKind::Framebuffer) gl::DeleteFramebuffers(1, &id_);
        if constexpr (K == GlKind::Renderbuffer) gl::DeleteRenderbuffers(1, &id_);
        if constexpr (K == GlKind::Program) gl::DeleteProgram(id_);
        if constexpr (K == GlKind::Shader) gl::DeleteShader(id_);
        id_ = 0;
    }

private:
    GLuint id_ = 0;
};

using GlBuffer = GlHandle<GlKind::Buffer>;
using GlVertexArray = GlHandle<GlKind::VertexArray>;
using GlTexture = GlHandle<GlKind::Texture>;
using GlSampler = GlHandle<GlKind::Sampler>;
using GlFramebuffer = GlHandle<GlKind::Framebuffer>;
using GlRenderbuffer = GlHandle<GlKind::Renderbuffer>;
using GlProgram = GlHandle<GlKind::Program>;
using GlShader = GlHandle<GlKind::Shader>;

}  // namespace wf
