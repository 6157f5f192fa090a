/*
 * Builds small WAV files in memory, byte by byte, and checks what AudioClip makes of them: the
 * metadata it reports, the stereo samples it holds at the mixing rate, and the errors it throws. A
 * WavSpec describes the header, fmtBody and makeWav turn it into chunks, and wrapWav joins those
 * into a RIFF file. The tests hand the bytes to the loader through a temporary folder or directly
 * from memory. Samples are constant or a plain sine, so the expected output can be computed
 * without a reference file. The last test covers clips generated in code.
 */
#include "engine/audio/AudioClip.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wf {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// Writes the low byte first, as RIFF requires, and drops bits above the lowest 16.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}
// Low half first, so 0x12345678 is stored as 78 56 34 12.
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}
// The size field holds the unpadded length, while an odd body is followed by one zero byte so the
// next chunk starts on an even offset. The 5-byte LIST body below therefore says 5 and takes up 6;
// a reader that skips only 5 misses the data chunk.
void putChunk(Bytes& b, const char* tag, const Bytes& body) {
    putTag(b, tag);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
}

// The tests fill this by position, as in {1, 2, 44100, 16, false, true}, so reordering the fields
// silently changes their meaning.
struct WavSpec {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 48000;
    std::uint16_t bits = 16;
    bool extensible = false;
    bool extraChunk = false;  // an odd-sized chunk before the data, as editors add
};

// Gives 16 bytes for a plain format and 40 for an extensible one, where the real format tag moves
// into the sub-format and 0xFFFE takes its place.
Bytes fmtBody(const WavSpec& s) {
    Bytes f;
    put16(f, s.extensible ? 0xFFFE : s.formatTag);
    put16(f, s.channels);
    put32(f, s.rate);
    // Bytes per second, then bytes per frame: 48000 Hz mono at 16 bits gives 96000 and 2.
    put32(f, s.rate * s.channels * (s.bits / 8));
    put16(f, static_cast<std::uint16_t>(s.channels * (s.bits / 8)));
    put16(f, s.bits);
    if (s.extensible) {
        // Size of the extension that follows: 2 bytes of valid bits, 4 of speaker mask and 16 of
        // GUID.
        put16(f, 22);
        put16(f, s.bits);
        // Speaker mask: 3 is front left plus front right, 4 is front centre.
        put32(f, s.channels == 2 ? 3 : 4);
        put16(f, s.formatTag);  // first two bytes of the sub-format GUID
        for (int i = 0; i < 14; ++i) f.push_back(0);
    }
    return f;
}

Bytes wrapWav(const WavSpec& s, const Bytes& data) {
    Bytes body;
    putTag(body, "WAVE");
    putChunk(body, "fmt ", fmtBody(s));
    if (s.extraChunk) putChunk(body, "LIST", Bytes{'I', 'N', 'F', 'O', 'x'});
    putChunk(body, "data", data);
    Bytes wav;
    putTag(wav, "RIFF");
    // The RIFF size counts the WAVE tag and the chunks but not the 8 bytes of RIFF tag and size.
    // Ten default frames give 4 + 24 + 28 = 56 in a 64-byte file.
    put32(wav, static_cast<std::uint32_t>(body.size()));
    wav.insert(wav.end(), body.begin(), body.end());
    return wav;
}

// A WAV whose left channel holds +0.5 and right −0.25 in every frame (mono: +0.5).
Bytes makeWav(const WavSpec& s, std::uint32_t frames) {
    Bytes data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < s.channels; ++c) {
            const bool left = c == 0;
            // 8-bit WAV samples are unsigned around 128, so 192 is 64/128 = 0.5 and 96 is -32/128
            // = -0.25. 16-bit samples are signed: 16384/32768 and -8192/32768 give the same
            // levels. Other bit depths also get two bytes per sample, which suffices for headers
            // that are refused.
            if (s.bits == 8)
                data.push_back(left ? 192 : 96);
            else
                put16(data, left ? 16384 : static_cast<std::uint16_t>(-8192));
        }
    }
    return wrapWav(s, data);
}

struct LoadCase {
    const char* name;
    WavSpec spec;
    std::uint32_t frames;
};

// A constant level survives resampling unchanged, so one exact expectation serves every source
// rate and bit depth.
TEST(AudioClip, LoadsPcmWavInEveryFormatIntoMixerFormat) {
    const LoadCase cases[] = {
        {"16-bit mono 48 kHz", {1, 1, 48000, 16}, 4800},
        {"16-bit stereo 44.1 kHz with extra chunk", {1, 2, 44100, 16, false, true}, 44100},
        {"8-bit mono 22.05 kHz", {1, 1, 22050, 8}, 11025},
        {"8-bit stereo 8 kHz", {1, 2, 8000, 8}, 1001},
        {"16-bit stereo extensible", {1, 2, 32000, 16, true}, 3200},
    };
    test::TempFolder dir("audio");
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.writeBytes("clip.wav", makeWav(c.spec, c.frames));
        auto clip = AudioClip::loadWav(file);
        EXPECT_DOUBLE_EQ(clip->lengthSeconds(), static_cast<double>(c.frames) / c.spec.rate);
        EXPECT_EQ(clip->sourceRate(), static_cast<int>(c.spec.rate));
        EXPECT_EQ(clip->sourceChannels(), c.spec.channels);
        EXPECT_EQ(clip->name(), file.string());
        // The 1001 frames at 8 kHz last 0.125125 s, which is 6006 frames at 48 kHz. One frame of
        // slack allows for rounding at other lengths.
        EXPECT_NEAR(static_cast<double>(clip->frames()), clip->lengthSeconds() * AudioClip::kSampleRate, 1.0);
        // Mono input must appear on both output channels, so its right side is 0.5 too.
        const float right = c.spec.channels == 2 ? -0.25f : 0.5f;
        // Counting mismatches reports one failure per case instead of one per sample.
        int wrong = 0;
        for (std::size_t i = 0; i < clip->frames(); ++i) {
            wrong += clip->samples()[2 * i] != 0.5f;
            wrong += clip->samples()[2 * i + 1] != right;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(AudioClip, ResamplingKeepsTheWaveform) {
    // A 1 kHz sine at 44.1 kHz must still be a 1 kHz sine at the mixing rate.
    WavSpec spec{1, 1, 44100, 16};
    // A tenth of a second: 4410 frames at 44.1 kHz must become 4800 at 48 kHz.
    const std::uint32_t frames = 4410;
    Bytes data;
    for (std::uint32_t i = 0; i < frames; ++i)
        put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                        std::lround(16000 * std::sin(2 * M_PI * 1000.0 * i / 44100.0)))));
    const Bytes wav = wrapWav(spec, data);

    auto clip = AudioClip::fromWavBytes(wav, "sine.wav");
    ASSERT_EQ(clip->frames(), 4800u);
    double worst = 0;
    // The last output frame is left out: it falls at source position 4799 * 44100 / 48000 =
    // 4409.08, past the final source frame 4409, so there is no next sample to blend towards.
    for (std::size_t i = 0; i + 1 < clip->frames(); ++i) {
        const double expected = 16000.0 / 32768.0 * std::sin(2 * M_PI * 1000.0 * i / 48000.0);
        worst = std::max(worst, std::abs(clip->samples()[2 * i] - expected));
    }
    EXPECT_LT(worst, 0.01);
}

TEST(AudioClip, MalformedOrMissingWavNamesFileAndReason) {
    auto withFmt = [](WavSpec s) { return makeWav(s, 10); };
    // The header still promises 200 bytes of samples, but only 150 remain.
    Bytes truncated = makeWav({}, 100);
    truncated.resize(truncated.size() - 50);
    Bytes noData;
    putTag(noData, "RIFF");
    // The WAVE tag, the fmt chunk header and its 16-byte body, so the size is right and only the
    // data chunk is absent.
    put32(noData, 4 + 8 + 16);
    putTag(noData, "WAVE");
    putChunk(noData, "fmt ", fmtBody({}));
    Bytes riffNotWave = makeWav({}, 4);
    // Byte 8 starts the form type, after the RIFF tag and the size.
    riffNotWave[8] = 'A';

    struct BadCase {
        const char* name;
        Bytes bytes;
        const char* reason;
    };
    // Each input has one defect, so the reason in the message shows which check refused it. The
    // text case is 13 bytes long, more than the 12-byte RIFF header, to get past the length check.
    // The 301 s case uses 8-bit mono at 4000 Hz to keep the file near 1.2 MB.
    const BadCase cases[] = {
        {"empty", {}, "too short"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a RIFF file"},
        {"riff but not wave", riffNotWave, "not WAVE"},
        {"truncated data", truncated, "truncated"},
        {"no data chunk", noData, "no data chunk"},
        {"24-bit", withFmt({1, 1, 48000, 24}), "24-bit"},
        {"float samples", withFmt({3, 1, 48000, 16}), "format tag 3"},
        {"three channels", withFmt({1, 3, 48000, 16}), "channel count 3"},
        {"rate zero", withFmt({1, 1, 0, 16}), "sample rate 0 Hz is outside"},
        // A 1 Hz header once made a 10 KB file decode into gigabytes.
        {"rate of one hertz", makeWav({1, 1, 1, 16}, 5000), "sample rate 1 Hz is outside 4000…384000 Hz"},
        {"rate too high", withFmt({1, 1, 1000000, 16}), "sample rate 1000000 Hz is outside"},
        {"longer than a clip may be", makeWav({1, 1, 4000, 8}, 4000 * 301), "301 s long"},
    };
    test::TempFolder dir("audio");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.writeBytes("bad.wav", c.bytes);
        try {
            AudioClip::loadWav(file);
            // Records the failure without ending the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded a malformed file";
        } catch (const AudioError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }

    const fs::path missing = fs::temp_directory_path() / "wf_no_such_clip.wav";
    try {
        AudioClip::loadWav(missing);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const AudioError& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string() + ": cannot open"), std::string::npos)
            << e.what();
    }
}

TEST(AudioClip, GeneratedTonesHaveTheirLengthAndLevel) {
    auto tone = AudioClip::tone(440, 0.25f, 0.8f);
    EXPECT_FLOAT_EQ(tone->length(), 0.25f);
    EXPECT_EQ(tone->frames(), 12000u);
    float peak = 0;
    // Walks the interleaved samples, so both channels count towards the peak.
    for (float s : tone->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 0.8f, 1e-3f);

    auto quiet = AudioClip::silence(1.5f);
    EXPECT_FLOAT_EQ(quiet->length(), 1.5f);
    EXPECT_EQ(quiet->frames(), 72000u);
    for (float s : quiet->samples()) ASSERT_EQ(s, 0.0f);

    // Zero is a valid length; negative and NaN lengths throw.
    EXPECT_FLOAT_EQ(AudioClip::silence(0)->length(), 0.0f);
    EXPECT_THROW(AudioClip::tone(440, -1), std::invalid_argument);
    EXPECT_THROW(AudioClip::silence(NAN), std::invalid_argument);
}

}  // namespace
}  // namespace wf
