/*
 * Checks an image's size against its pixel bytes and the GPU's limit, then uploads it as an RGBA8
 * texture with a full mipmap chain.
 */
#include "engine/render/GpuTexture.h"

#include <stdexcept>
#include <string>

namespace wf {

GpuTexture GpuTexture::upload(const Image& image) {
    const std::string name = image.path.empty() ? std::string("image") : image.path;
    // The sign tests come first because a negative size would turn huge in the cast to size_t. The
    // cast also keeps the product from overflowing int. A 2x3 image must have exactly 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        throw std::invalid_argument(name + ": " + std::to_string(image.width) + "x" +
                                    std::to_string(image.height) + " image with " +
                                    std::to_string(image.rgba.size()) + " bytes of pixels");
    GLint maxSize = 0;
    gl::GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (image.width > maxSize || image.height > maxSize)
        throw std::invalid_argument(name + ": " + std::to_string(image.width) + "x" +
                                    std::to_string(image.height) + " is larger than the GPU's " +
                                    std::to_string(maxSize) + " pixel limit");
    GpuTexture gpu{GlTexture::generate()};
    gl::BindTexture(GL_TEXTURE_2D, gpu.texture.id());
    // Rows are read as tightly packed. This is context state and stays set after the upload.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   image.rgba.data());
    // The smaller levels are computed from level 0, so its pixels must be in place by now.
    gl::GenerateMipmap(GL_TEXTURE_2D);
    // The renderer samples through sampler objects; these only keep the texture complete alone.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::BindTexture(GL_TEXTURE_2D, 0);
    gl::checkError(("uploading " + name).c_str());
    return gpu;
}

}  // namespace wf
