#pragma once
// The content folder the render benchmarks load: WF_SOURCE_DIR's when it is set (a build run
// against another checkout), else this source tree's.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wf {

inline std::string benchContentRoot() {
    const char* source = std::getenv("WF_SOURCE_DIR");
    return (std::filesystem::path(source ? source : WF_SOURCE_DIR_DEFAULT) / "content").string();
}

}  // namespace wf
