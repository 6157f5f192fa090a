#pragma once
// A guard run before parsing: the JSON library and the loaders recurse once per level of
// nesting, so a file nested thousands deep would overflow the stack. Level data never comes
// near the limit.

#include <cstddef>
#include <string_view>

namespace wf {

/// Deepest nesting of arrays and objects that level data and input timelines may use.
constexpr int kMaxJsonDepth = 128;

/// Byte offset of the bracket that opens level `maxDepth + 1` of `text`, or npos when the text
/// nests no deeper than `maxDepth` (brackets inside strings do not count).
std::size_t jsonTooDeepAt(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace wf
