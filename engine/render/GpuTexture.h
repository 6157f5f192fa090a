#pragma once
// An RGBA image in a GPU texture with mipmaps; row 0 of the image is texture coordinate v = 0.

#include "engine/core/Image.h"
#include "engine/render/GlHandle.h"

namespace wf {

struct GpuTexture {
    GlTexture texture;

    /// Uploads the pixels; throws std::invalid_argument naming the image if it has no valid pixels
    /// or is larger than the GPU allows.
    static GpuTexture upload(const Image& image);
};

}  // namespace wf
