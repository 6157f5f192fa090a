// Pictures (sprites, icons, textures) with broken headers or data.

#include "engine/core/Image.h"
#include "fuzz/FuzzInput.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        wf::Image::load(wf::fuzz::scratchFile(data, size, ".png"));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
