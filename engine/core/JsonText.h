#pragma once
// Reading JSON text with errors that say where: every failure, a syntax error or a
// number too large for a double, comes back as "line L, column C: reason".

#include "engine/core/Field.h"

#include <optional>
#include <string>
#include <string_view>

namespace wf {

/// Deepest nesting of lists and objects that level data and input timelines may use; the JSON
/// library and the loaders recurse once per level, and level data never comes near this.
constexpr int kMaxJsonDepth = 128;

/// Byte offset of the bracket that opens level `maxDepth + 1` of `text`, or npos when it nests no
/// deeper (brackets inside strings do not count).
std::size_t jsonTooDeepAt(std::string_view text, int maxDepth = kMaxJsonDepth);

/// Parses `text`; on failure returns nothing and sets `error` to "line L, column C: reason"
/// (also for nesting deeper than kMaxJsonDepth, refused before parsing).
std::optional<Json> parseJsonText(std::string_view text, std::string& error);

/// "line L, column C" of byte `offset` in `text` (both counted from 1).
std::string jsonLineColumn(std::string_view text, std::size_t offset);

/// Whether `path` names a folder; such a path is reported as "is a folder", not as broken JSON.
bool isFolder(const std::string& path);

}  // namespace wf
