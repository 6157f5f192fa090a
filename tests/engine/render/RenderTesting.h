#pragma once
// Small helpers shared by the renderer tests: one offscreen renderer per test program, a
// default scene, and pixel probes.

#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace wf::testing {

/// 0…255 channels of one pixel.
struct Pixel {
    int r, g, b, a;
};

inline Pixel pixelAt(const Image& img, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
}

/// Red, lit or only ambient (the ambient-only level is 38).
inline bool isRed(Pixel p) {
    return p.r > 20 && p.r > 3 * p.g && p.r > 3 * p.b;
}

/// A unit box shared by the tests; its path makes the renderer keep one GPU copy.
inline std::shared_ptr<const MeshData> boxMesh() {
    static const auto box = std::make_shared<const MeshData>(MeshData::primitive("box"));
    return box;
}

/// Camera at the origin looking along +z, blue clear colour, light from above, left and behind it.
inline FrameDesc baseFrame() {
    FrameDesc f;
    f.camera.position = {0, 0, 0};
    f.camera.rotation = kIdentity;
    f.camera.fieldOfView = 60;
    f.camera.clearColor = {0, 0, 1, 1};
    f.light.direction = {0.6f, -0.6f, 0.5f};
    f.light.intensity = 0.85f;
    f.ambient = {0.15f, 0.15f, 0.15f, 1};
    return f;
}

inline DrawItem redBox(const Mat4& world) {
    DrawItem item;
    item.mesh = boxMesh();
    item.world = world;
    item.material.color = {1, 0, 0, 1};
    return item;
}

/// Folder for PNGs written by the tests, so a person can look at them.
inline std::string outputPath(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / "wf_render_tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace wf::testing
