#pragma once
// Reading JSON text with errors that say where: every failure, a syntax error or a
// number too large for a double, comes back as "line L, column C: reason".

#include "engine/core/Field.h"

#include <optional>
#include <string>
#include <string_view>

namespace wf {

/// Parses `text`; on failure returns nothing and sets `error` to "line L, column C: reason".
std::optional<Json> parseJsonText(std::string_view text, std::string& error);

/// "line L, column C" of byte `offset` in `text` (both counted from 1).
std::string jsonLineColumn(std::string_view text, std::size_t offset);

/// Whether `path` names a folder; such a path is reported as "is a folder", not as broken JSON.
bool isFolder(const std::string& path);

}  // namespace wf
