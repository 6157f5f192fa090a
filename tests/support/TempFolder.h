#pragma once
// A folder of its own under the system temp folder, removed with the object:
// for content files a test writes (scenes, clips, game files) or for stored data.
//
//   test::TempFolder content;
//   content.write("scenes/a.json", R"({"objects": []})");
//   TestWorld w(content.options());   // the world loads its content from the folder

#include "engine/core/World.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wf::test {

class TempFolder {
public:
    /// Makes a new, empty folder; `label` (letters only) shows in its name to help debugging.
    explicit TempFolder(const std::string& label = "tmp");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// path() / relative, as text.
    std::string file(const std::string& relative) const;
    /// Writes `text` to `relative` (folders made as needed); returns the file's path. Throws when it cannot.
    std::filesystem::path write(const std::string& relative, const std::string& text) const;
    /// Writes raw bytes to `relative`, as write() does.
    std::filesystem::path writeBytes(const std::string& relative,
                                     const std::vector<std::uint8_t>& bytes) const;
    /// The whole file at `relative` (empty when missing).
    std::string read(const std::string& relative) const;
    /// TestWorld::defaultOptions() with this folder as the content root.
    WorldOptions options() const;

private:
    std::filesystem::path path_;
};

}  // namespace wf::test
