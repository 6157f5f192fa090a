// Ogg Vorbis files as a damaged download or a broken encoder would give them.

#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzInput.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        wf::AudioClip::fromVorbisBytes(std::vector<unsigned char>(data, data + size), "fuzz.ogg");
    } catch (const wf::AudioError&) {
    }
    return 0;
}
