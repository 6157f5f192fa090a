// glTF models (text and binary) with broken structure, accessors or buffers. The scratch
// file's folder stands in for the content folder: external buffers must stay inside it.

#include "engine/core/MeshData.h"
#include "fuzz/FuzzInput.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        wf::MeshData::loadGltf(wf::fuzz::scratchFile(data, size, ".gltf"), "/tmp");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
