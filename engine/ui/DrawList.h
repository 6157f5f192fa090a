#pragma once
// What the UI layers hand to the renderer each frame, and what tests read.

#include "engine/core/Image.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace wf {

/// Screen rectangle in pixels, origin at the top-left, y growing downward.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// One thing to draw, in painter's order.
struct DrawCommand {
    enum class Kind { Rect, Image, Text };
    Kind kind = Kind::Rect;
    Rect rect;
    Color color;                                   ///< fill, tint or text colour (alpha included)
    std::shared_ptr<const Image> image;            ///< Kind::Image; null draws a plain rectangle
    Rect uv{0, 0, 1, 1};                           ///< Kind::Image: part of the image, 0…1, origin top-left
    std::string text;                              ///< Kind::Text, UTF-8
    int fontSize = 14;                             ///< Kind::Text, pixels
    TextAnchor alignment = TextAnchor::UpperLeft;  ///< Kind::Text, within rect
    bool wordWrap = false;                         ///< Kind::Text
    std::string source;  ///< who drew it (element or GUI call), for tests and traces
};

/// Draw commands of one frame, GUI passes and canvases in drawing order.
///
/// A list refilled every frame reuses its commands: clear() keeps them aside and add() hands them
/// out again with their text buffers, so a frame like the last one allocates nothing.
struct DrawList {
    std::vector<DrawCommand> commands;

    /// Appends a command with every field at its default (its strings empty but not freed).
    DrawCommand& add() {
        if (spare_.empty()) return commands.emplace_back();
        DrawCommand& c = commands.emplace_back(std::move(spare_.back()));
        spare_.pop_back();
        // Back to the defaults, keeping the two text buffers.
        std::string text = std::move(c.text), source = std::move(c.source);
        c = DrawCommand{};
        text.clear();
        source.clear();
        c.text = std::move(text);
        c.source = std::move(source);
        return c;
    }
    /// Empties the list, keeping its commands for add().
    void clear() {
        // Last first, so that add() gives each command the buffers it had the frame before.
        for (auto it = commands.rbegin(); it != commands.rend(); ++it) spare_.push_back(std::move(*it));
        commands.clear();
    }

private:
    std::vector<DrawCommand> spare_;
};

}  // namespace wf
