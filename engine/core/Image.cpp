/*
 * Reads and writes image files through stb, keeping pixels in one fixed layout of four bytes each;
 * the two IMPLEMENTATION macros make stb's function bodies compile here.
 */
#include "engine/core/Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <stdexcept>

namespace wf {

Image Image::load(const std::string& file) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data) throw std::runtime_error(file + ": cannot read image: " + stbi_failure_reason());
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    img.path = file;
    stbi_image_free(data);
    return img;
}

void Image::savePng(const std::string& file) const {
    // A 2 by 3 image must hold exactly 24 bytes, since stb reads width * 4 bytes for each row.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        throw std::runtime_error(file + ": image has no pixels to write");
    if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error(file + ": cannot write PNG");
}

}  // namespace wf
