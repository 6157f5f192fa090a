#pragma once
// What the fuzz programs share: the bytes as text or as a scratch file, for loaders that read
// only from files.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include <unistd.h>

namespace wf::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

/// Writes the input to a file of this process's own (same name every run) and returns its path.
inline std::string scratchFile(const std::uint8_t* data, std::size_t size, const char* extension) {
    const std::string path = "/tmp/wf-fuzz-" + std::to_string(::getpid()) + extension;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace wf::fuzz
