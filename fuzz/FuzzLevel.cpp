// Level data as a hostile designer would write it: staged, then played for a few frames.
// Refusal (LevelDataError) is the expected answer to most inputs; anything else that escapes,
// or any crash, leak or undefined behaviour, is a finding.

#include "engine/core/Core.h"
#include "fuzz/FuzzInput.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wf::WorldOptions options;
    options.contentRoot = std::string(WF_SOURCE_DIR) + "/content";
    options.dataDir = "/tmp/wf-fuzz-level-store-" + std::to_string(::getpid());
    wf::World world(options);
    world.log().setEcho(false);
    try {
        world.loadSceneJson(wf::fuzz::text(data, size), "fuzz.json", 1);
    } catch (const wf::LevelDataError&) {
        return 0;
    }
    for (int frame = 0; frame < 3; ++frame) world.step(1.0f / 60);
    return 0;
}
