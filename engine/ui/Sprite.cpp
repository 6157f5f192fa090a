/*
 * Builds sprites either from a plain image, taken whole, or from a JSON file that names a texture
 * and optionally a part of it. The registration at the end picks the way by file extension, and
 * malformed sprite files end in an exception naming the file and the JSON pointer.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Assets.h"
#include "engine/core/LevelLoader.h"

#include <filesystem>
#include <stdexcept>

namespace wf {

Sprite Sprite::whole(std::shared_ptr<const Image> image) {
    Sprite s;
    // The size is read before the pointer is moved away on the next line.
    if (image) s.rect = {0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
    s.texture = std::move(image);
    return s;
}

Rect Sprite::uv() const {
    // Without a usable size the whole texture range is returned, which avoids dividing by zero.
    // Otherwise {32, 16, 64, 32} in a 256 x 128 texture gives {0.125, 0.125, 0.25, 0.25}.
    if (!texture || texture->width <= 0 || texture->height <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
    return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

namespace {

Sprite loadSpriteFile(const std::string& file, AssetStore& store) {
    const Json j = LevelLoader::parseFile(file, file);
    auto fail = [&](const std::string& pointer, const std::string& reason) {
        throw std::runtime_error(file + ": " + pointer + ": " + reason);
    };
    if (!j.is_object()) fail("/", "expected {\"texture\": path, \"rect\": [x, y, width, height]}");
    for (auto& [key, value] : j.items())
        if (key != "texture" && key != "rect")
            fail("/" + key, "unknown key '" + key + "' (expected texture, rect)");
    if (!j.contains("texture") || !j["texture"].is_string())
        fail("/texture", "expected the path of a texture");
    Sprite s;
    // Rethrown through fail so that a texture error also names the sprite file that asked for it.
    try {
        s = Sprite::whole(store.load<Image>(j["texture"].get<std::string>()).shared());
    } catch (const std::exception& e) {
        fail("/texture", e.what());
    }
    if (j.contains("rect")) {
        float r[4];
        if (!detail::readVec(j["rect"], r, 4)) fail("/rect", "expected [x, y, width, height] in pixels");
        const Rect rect{r[0], r[1], r[2], r[3]};
        // s.rect still covers the whole texture here and serves as the bounds: x 200 with width 64
        // is refused in a texture 256 wide.
        if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
            rect.x + rect.width > s.rect.width || rect.y + rect.height > s.rect.height)
            fail("/rect", "the rectangle must have a positive size and lie inside the " +
                              std::to_string(s.texture->width) + " x " + std::to_string(s.texture->height) +
                              " texture");
        s.rect = rect;
    }
    return s;
}

const AssetRegistration<Sprite> kSprite("Sprite", [](const std::string& file, AssetStore& store) {
    if (std::filesystem::path(file).extension() == ".json")
        return std::make_shared<Sprite>(loadSpriteFile(file, store));
    return std::make_shared<Sprite>(Sprite::whole(std::make_shared<Image>(Image::load(file))));
});

}  // namespace

}  // namespace wf
