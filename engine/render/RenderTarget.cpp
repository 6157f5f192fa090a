/*
 * Owns a framebuffer with colour and depth-stencil renderbuffers, and reads framebuffers back into
 * images. The constructor goes through resize(), so a first allocation and a later one follow the
 * same checks. The static readPixels() also serves the window's default framebuffer, and the
 * member version passes it this target's own handle and size. Each call needs the owning GL
 * context to be current.
 */
#include "engine/render/RenderTarget.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace wf {

RenderTarget::RenderTarget(int width, int height) {
    resize(width, height);
}

void RenderTarget::resize(int width, int height) {
    GLint maxSize = 0;
    gl::GetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    // The limit is asked of the driver on each call, as it differs between GPUs. Zero and negative
    // sizes are refused too, so width and height can be divided by later.
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize)
        throw std::invalid_argument("render target size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is outside 1 to " + std::to_string(maxSize) +
                                    " pixels");
    // Build the new target completely before replacing the old one, so a failure keeps it usable.
    GlFramebuffer framebuffer = GlFramebuffer::generate();
    GlRenderbuffer color = GlRenderbuffer::generate();
    GlRenderbuffer depth = GlRenderbuffer::generate();
    gl::BindRenderbuffer(GL_RENDERBUFFER, color.id());
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl::BindRenderbuffer(GL_RENDERBUFFER, depth.id());
    gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl::BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl::BindFramebuffer(GL_FRAMEBUFFER, framebuffer.id());
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.id());
    gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.id());
    const GLenum status = gl::CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Unbound before the status is judged, so a throw does not leave the rejected framebuffer
    // bound.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("render target " + std::to_string(width) + "x" + std::to_string(height) +
                                 " is incomplete (status " + std::to_string(status) + ")");
    gl::checkError("creating a render target");
    // Move assignment hands the new handles to the members; nothing before this point has changed
    // them.
    framebuffer_ = std::move(framebuffer);
    color_ = std::move(color);
    depth_ = std::move(depth);
    width_ = width;
    height_ = height;
}

Image RenderTarget::readPixels() const {
    return readPixels(framebuffer_.id(), width_, height_);
}

Image RenderTarget::readPixels(GLuint framebuffer, int width, int height) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("cannot read " + std::to_string(width) + "x" + std::to_string(height) +
                                    " pixels");
    Image image;
    image.width = width;
    image.height = height;
    // Widened to size_t before multiplying, so the byte count of a large picture does not overflow
    // int.
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows are packed without padding, which is what the size of rgba and the stride below assume.
    gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl::checkError("reading pixels back");
    // GL's row 0 is the bottom; images keep the top row first.
    const size_t stride = static_cast<size_t>(width) * 4;
    // Swaps rows in pairs from the outside in. With 5 rows, 0 swaps with 4 and 1 with 3, and row 2
    // stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.rgba.begin() + top * stride, image.rgba.begin() + (top + 1) * stride,
                         image.rgba.begin() + bottom * stride);
    return image;
}

}  // namespace wf
