// Ogg Vorbis clips, as the browser package ships the game's sounds. The fixtures in data/ are
// oggenc -q 0 encodings of a 440 Hz sine at half scale: 0.5 s mono at 22.05 kHz, and 0.25 s
// stereo at 44.1 kHz with the sine on the left and silence on the right.

#include "engine/audio/AudioClip.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wf {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

fs::path fixture(const std::string& name) {
    const char* dir = std::getenv("WF_SOURCE_DIR");
    return fs::path(dir ? dir : WF_SOURCE_DIR_DEFAULT) / "tests/engine/audio/data" / name;
}

Bytes readFixture(const std::string& name) {
    std::ifstream in(fixture(name), std::ios::binary);
    EXPECT_TRUE(in) << fixture(name);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Byte offsets of the Ogg pages in `b`.
std::vector<std::size_t> pages(const Bytes& b) {
    std::vector<std::size_t> at;
    for (std::size_t p = 0; p + 27 <= b.size();) {
        at.push_back(p);
        std::size_t body = 0;
        for (int i = 0; i < b[p + 26]; ++i) body += b[p + 27 + static_cast<std::size_t>(i)];
        p += 27 + b[p + 26] + body;
    }
    return at;
}

// Ogg's page checksum (CRC-32, polynomial 0x04c11db7, unreflected), so that a patched page is
// refused for what the patch says and not for a bad checksum.
void resum(Bytes& b, std::size_t page) {
    std::size_t end = page + 27 + b[page + 26];
    for (int i = 0; i < b[page + 26]; ++i) end += b[page + 27 + static_cast<std::size_t>(i)];
    for (int i = 0; i < 4; ++i) b[page + 22 + static_cast<std::size_t>(i)] = 0;
    std::uint32_t crc = 0;
    for (std::size_t i = page; i < end; ++i) {
        crc ^= static_cast<std::uint32_t>(b[i]) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        b[page + 22 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(crc >> (8 * i));
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// The first packet (the identification header) starts after the first page's segment table.
std::size_t firstPacket(const Bytes& b) {
    return 27 + b[26];
}

float peak(const AudioClip& c, int channel) {
    float p = 0;
    for (std::size_t i = 0; i < c.frames(); ++i) p = std::max(p, std::abs(c.samples()[2 * i + channel]));
    return p;
}

TEST(VorbisClip, DecodesMonoAndStereoIntoMixerFormat) {
    struct Case {
        const char* file;
        int rate, channels;
        double seconds;
    };
    const Case cases[] = {{"sine-mono-22k.ogg", 22050, 1, 0.5}, {"sine-left-44k.ogg", 44100, 2, 0.25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto clip = AudioClip::load(fixture(c.file));
        EXPECT_EQ(clip->sourceRate(), c.rate);
        EXPECT_EQ(clip->sourceChannels(), c.channels);
        EXPECT_DOUBLE_EQ(clip->lengthSeconds(), c.seconds);  // Ogg keeps the exact frame count
        EXPECT_NEAR(static_cast<double>(clip->frames()), c.seconds * AudioClip::kSampleRate, 1.0);

        // Still a 440 Hz sine at the mixing rate: its zero crossings, level, and no step where
        // one decoded block meets the next (the largest step of this sine is 0.029).
        const auto& s = clip->samples();
        int crossings = 0;
        float step = 0;
        for (std::size_t i = 1; i < clip->frames(); ++i) {
            crossings += (s[2 * i - 2] < 0) != (s[2 * i] < 0);
            step = std::max(step, std::abs(s[2 * i] - s[2 * i - 2]));
        }
        EXPECT_NEAR(crossings / (2 * c.seconds), 440.0, 440.0 * 0.03);
        EXPECT_NEAR(peak(*clip, 0), 0.5f, 0.06f);
        EXPECT_LT(step, 0.045f);
        if (c.channels == 1) {
            for (std::size_t i = 0; i < clip->frames(); ++i)
                ASSERT_EQ(s[2 * i], s[2 * i + 1]) << "frame " << i;
        } else {
            EXPECT_LT(peak(*clip, 1), 0.02f) << "the right channel is silent";
        }
    }
}

TEST(VorbisClip, DamagedOrForeignStreamsNameFileAndReason) {
    const Bytes good = readFixture("sine-mono-22k.ogg");
    const std::vector<std::size_t> at = pages(good);
    ASSERT_GE(at.size(), 3u);
    auto patched = [&](auto patch) {
        Bytes b = good;
        patch(b);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut inside a page", Bytes(good.begin(), good.end() - 100), "truncated: the Ogg page at byte"},
        {"cut at a page's start", Bytes(good.begin(), good.begin() + static_cast<long>(at.back())),
         "before its last page"},
        {"cut inside a page header", Bytes(good.begin(), good.begin() + static_cast<long>(at.back()) + 2),
         "is cut short"},
        {"rate too low", patched([](Bytes& b) { put32(b, firstPacket(b) + 12, 1000), resum(b, 0); }),
         "sample rate 1000 Hz is outside 4000…384000 Hz"},
        {"rate too high", patched([](Bytes& b) { put32(b, firstPacket(b) + 12, 1000000), resum(b, 0); }),
         "sample rate 1000000 Hz is outside"},
        // The last page's granule position gives the stream's length.
        {"longer than a clip may be",
         patched([&](Bytes& b) { put32(b, at.back() + 6, 301 * 22050), resum(b, at.back()); }), "301 s long"},
        {"another codec", patched([](Bytes& b) {
             std::copy_n("OpusHead", 8, b.begin() + static_cast<long>(firstPacket(b)));
             resum(b, 0);
         }),
         "not Vorbis"},
        // The decoder trusts these lengths: an all-ones one once made it write past its memory.
        {"a comment header's vendor text past its packet",
         patched([&](Bytes& b) { put32(b, at[1] + 27 + b[at[1] + 26] + 7, 0xFFFFFFFFu), resum(b, at[1]); }),
         "vendor text runs"},
        {"more comments than fit", patched([&](Bytes& b) {
             const std::size_t packet = at[1] + 27 + b[at[1] + 26];
             const std::uint32_t vendor = b[packet + 7] | (b[packet + 8] << 8);
             put32(b, packet + 11 + vendor, 0x40000000u), resum(b, at[1]);
         }),
         "comments cannot fit"},
        {"a WAV file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "no Ogg page at byte 0"},
        {"bytes after the last page", patched([](Bytes& b) {
             b.insert(b.end(), {'j', 'u', 'n', 'k'});
         }),
         "no Ogg page at byte"},
        {"empty", {}, "truncated"},
    };
    test::TempFolder dir("vorbis");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = dir.file("bad.ogg");
        try {
            AudioClip::fromVorbisBytes(c.bytes, name);
            ADD_FAILURE() << "decoded a damaged stream";
        } catch (const AudioError& e) {
            EXPECT_NE(std::string(e.what()).find(name + ": "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(VorbisClip, LoadTellsTheFormatsApartByTheirContents) {
    // The browser package names Vorbis files .ogg; the contents decide, whatever the name.
    test::TempFolder dir("vorbis");
    const fs::path misnamed = dir.writeBytes("tone.wav", readFixture("sine-mono-22k.ogg"));
    EXPECT_EQ(AudioClip::load(misnamed)->sourceRate(), 22050);
    const fs::path text = dir.write("tone.ogg", "not a sound at all");
    try {
        AudioClip::load(text);
        ADD_FAILURE() << "loaded text";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find(text.string() + ": not a RIFF file"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace wf
