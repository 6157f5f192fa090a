#pragma once
// An offscreen framebuffer (RGBA8 colour, 24-bit depth) to render into and read back.

#include "engine/core/Image.h"
#include "engine/render/GlHandle.h"

namespace wf {

class RenderTarget {
public:
    /// Makes a target of width × height pixels on the current context.
    /// Throws std::invalid_argument for a size the GPU cannot hold, std::runtime_error if incomplete.
    RenderTarget(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    /// Reallocates at a new size; the contents are lost.
    void resize(int width, int height);
    GLuint framebuffer() const { return framebuffer_.id(); }

    /// The pixels, row 0 at the top.
    Image readPixels() const;
    /// Pixels of any framebuffer (0 is the default one), row 0 at the top.
    static Image readPixels(GLuint framebuffer, int width, int height);

private:
    GlFramebuffer framebuffer_;
    GlRenderbuffer color_;
    GlRenderbuffer depth_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace wf
