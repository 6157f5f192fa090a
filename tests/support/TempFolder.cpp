/*
 * Gives a test a private directory on disk for as long as the object lives. The constructor
 * creates it, the file methods resolve their relative paths against it, and options() points a
 * world's content at it. The destructor deletes the whole tree, so worlds reading from it should
 * be finished by then.
 */
#include "tests/support/TempFolder.h"

#include "tests/support/TestWorld.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace wf::test {

TempFolder::TempFolder(const std::string& label) {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, and the counter separates folders
    // within one program.
    path_ = std::filesystem::temp_directory_path() /
            ("wf-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A leftover folder can carry the same name when a process id is reused, so it is cleared
    // first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::file(const std::string& relative) const {
    return (path_ / relative).string();
}

std::filesystem::path TempFolder::write(const std::string& relative, const std::string& text) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    out << text;
    return file;
}

std::filesystem::path TempFolder::writeBytes(const std::string& relative,
                                             const std::vector<std::uint8_t>& bytes) const {
    return write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string TempFolder::read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream s;
    // A missing file yields no characters, so the result is empty rather than an error.
    s << in.rdbuf();
    return s.str();
}

WorldOptions TempFolder::options() const {
    WorldOptions o = TestWorld::defaultOptions();
    o.contentRoot = path_.string();
    return o;
}

}  // namespace wf::test
