#pragma once
// A picture for UI images: a texture, or a sub-rectangle of one (an atlas entry).
//
// Level data names either an image file ("ui/knob.png": the whole image) or a
// sprite file ending in ".json":
//   {"texture": "ui/atlas.png", "rect": [x, y, width, height]}
// with the rectangle in pixels of the texture, origin top-left. Both paths are
// relative to the content folder.

#include "engine/core/Image.h"
#include "engine/ui/DrawList.h"

#include <memory>

namespace wf {

struct Sprite {
    std::shared_ptr<const Image> texture;
    Rect rect;  ///< part of the texture, pixels, origin top-left

    /// The whole of an image.
    static Sprite whole(std::shared_ptr<const Image> image);
    /// `rect` as texture coordinates (0…1, origin top-left), as DrawCommand::uv wants.
    Rect uv() const;
    float width() const { return rect.width; }
    float height() const { return rect.height; }
};

}  // namespace wf
