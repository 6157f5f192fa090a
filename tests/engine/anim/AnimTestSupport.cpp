/*
 * Turns JSON text into clips and controllers and stores them in a test world's assets under a
 * path. putSlide only composes a two-key clip as text and hands it to putClip, so slides pass
 * through the same parser as clips written by hand.
 */
#include "tests/engine/anim/AnimTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace wf::test {

namespace fs = std::filesystem;

Asset<AnimationClip> putClip(TestWorld& w, const std::string& path, const std::string& json) {
    return w->assets().put<AnimationClip>(path,
                                          AnimationClip::parse(json, path, fs::path(path).stem().string()));
}

Asset<AnimationClip> putSlide(TestWorld& w, const std::string& path, float x0, float x1, float length,
                              const char* wrapMode) {
    // The keys hold whole positions, so a slide also drives y and z to 0, whatever the object's
    // own values were.
    const std::string json = R"({"length": )" + std::to_string(length) + R"(, "wrapMode": ")" + wrapMode +
                             R"(", "tracks": [{"position": [[0, [)" + std::to_string(x0) + R"(, 0, 0]], [)" +
                             std::to_string(length) + ", [" + std::to_string(x1) + ", 0, 0]]]}]}";
    return putClip(w, path, json);
}

Asset<AnimatorController> putController(TestWorld& w, const std::string& path, const std::string& json) {
    return w->assets().put<AnimatorController>(path, AnimatorController::parse(json, path, w->assets()));
}

}  // namespace wf::test
