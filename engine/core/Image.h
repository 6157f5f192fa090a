#pragma once
// CPU-side RGBA image: textures and sprites as assets, and screenshots.

#include <cstdint>
#include <string>
#include <vector>

namespace wf {

/// Pixels in rows from the top, 4 bytes (RGBA) each.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::string path;  ///< asset path it came from, empty for generated images

    /// Loads a PNG (or any format stb_image reads); throws std::runtime_error naming the file.
    static Image load(const std::string& file);
    /// Writes a PNG; throws std::runtime_error naming the file.
    void savePng(const std::string& file) const;
};

}  // namespace wf
