#include "engine/audio/AudioClip.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>

namespace wf {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool tagIs(const unsigned char* p, const char* tag) {
    return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

[[noreturn]] void fail(const std::string& name, const std::string& reason) {
    throw AudioError(name + ": " + reason);
}

struct WavFormat {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::uint16_t blockAlign = 0;
};

WavFormat readFormat(const unsigned char* p, std::uint32_t size, const std::string& name) {
    if (size < 16) fail(name, "fmt chunk is " + std::to_string(size) + " bytes, expected at least 16");
    WavFormat f;
    std::uint16_t tag = u16(p);
    f.channels = u16(p + 2);
    f.rate = u32(p + 4);
    f.blockAlign = u16(p + 12);
    f.bits = u16(p + 14);
    if (tag == kFormatExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (size < 40) fail(name, "extensible fmt chunk is too short");
        tag = u16(p + 24);
    }
    if (tag != kFormatPcm)
        fail(name, "unsupported encoding (format tag " + std::to_string(tag) + "), need PCM");
    if (f.bits != 8 && f.bits != 16)
        fail(name, "unsupported " + std::to_string(f.bits) + "-bit samples, need 8- or 16-bit PCM");
    if (f.channels != 1 && f.channels != 2)
        fail(name, "unsupported channel count " + std::to_string(f.channels) + ", need mono or stereo");
    // Outside this range a header is more likely damaged than meant, and resampling a 1 Hz
    // header to the mix rate would inflate a tiny file into gigabytes.
    if (f.rate < AudioClip::kMinSourceRate || f.rate > AudioClip::kMaxSourceRate)
        fail(name, "sample rate " + std::to_string(f.rate) + " Hz is outside " +
                       std::to_string(AudioClip::kMinSourceRate) + "…" +
                       std::to_string(AudioClip::kMaxSourceRate) + " Hz");
    if (f.blockAlign != f.channels * (f.bits / 8))
        fail(name, "block align " + std::to_string(f.blockAlign) + " does not match " +
                       std::to_string(f.channels) + " channel(s) of " + std::to_string(f.bits) + " bits");
    return f;
}

// Linear interpolation is enough for effects and music at game rates; clips convert once at load.
std::vector<float> toMixFormat(const WavFormat& f, const unsigned char* data, std::size_t frames) {
    auto sample = [&](std::size_t frame, int channel) -> float {
        const unsigned char* p = data + frame * f.blockAlign + channel * (f.bits / 8);
        if (f.bits == 8) return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        return static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
    };
    auto frameAt = [&](std::size_t frame, float& l, float& r) {
        l = sample(frame, 0);
        r = f.channels == 2 ? sample(frame, 1) : l;
    };

    std::vector<float> out;
    if (frames == 0) return out;
    if (f.rate == static_cast<std::uint32_t>(AudioClip::kSampleRate)) {
        out.resize(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) frameAt(i, out[2 * i], out[2 * i + 1]);
        return out;
    }
    const double step = static_cast<double>(f.rate) / AudioClip::kSampleRate;
    const auto outFrames =
        static_cast<std::size_t>(std::llround(static_cast<double>(frames) * AudioClip::kSampleRate / f.rate));
    out.resize(std::max<std::size_t>(outFrames, 1) * 2);
    for (std::size_t i = 0; i < out.size() / 2; ++i) {
        double pos = static_cast<double>(i) * step;
        auto i0 = std::min(static_cast<std::size_t>(pos), frames - 1);
        std::size_t i1 = std::min(i0 + 1, frames - 1);
        auto t = static_cast<float>(pos - static_cast<double>(i0));
        float l0, r0, l1, r1;
        frameAt(i0, l0, r0);
        frameAt(i1, l1, r1);
        out[2 * i] = l0 + (l1 - l0) * t;
        out[2 * i + 1] = r0 + (r1 - r0) * t;
    }
    return out;
}

void checkLength(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        throw std::invalid_argument("clip length must be a finite number of seconds >= 0, got " +
                                    std::to_string(seconds));
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> stereo, double lengthSeconds, int sourceRate,
                     int sourceChannels)
    : name_(std::move(name)),
      samples_(std::move(stereo)),
      length_(lengthSeconds),
      sourceRate_(sourceRate),
      sourceChannels_(sourceChannels) {}

std::shared_ptr<const AudioClip> AudioClip::loadWav(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(name, "cannot open the file");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) fail(name, "read error");
    return fromWavBytes(bytes, name);
}

std::shared_ptr<const AudioClip> AudioClip::fromWavBytes(const std::vector<unsigned char>& bytes,
                                                         const std::string& name) {
    const std::size_t size = bytes.size();
    if (size < 12) fail(name, "too short for a WAV header (" + std::to_string(size) + " bytes)");
    const unsigned char* b = bytes.data();
    if (!tagIs(b, "RIFF")) fail(name, "not a RIFF file");
    if (!tagIs(b + 8, "WAVE")) fail(name, "RIFF file is not WAVE");

    const unsigned char* fmt = nullptr;
    std::uint32_t fmtSize = 0;
    const unsigned char* data = nullptr;
    std::uint32_t dataSize = 0;
    std::size_t at = 12;
    while (at + 8 <= size) {
        const unsigned char* chunk = b + at;
        const std::uint32_t chunkSize = u32(chunk + 4);
        if (chunkSize > size - at - 8)
            fail(name, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' at byte " +
                           std::to_string(at) + " is truncated (" + std::to_string(chunkSize) +
                           " bytes declared, " + std::to_string(size - at - 8) + " present)");
        if (tagIs(chunk, "fmt ") && !fmt) {
            fmt = chunk + 8;
            fmtSize = chunkSize;
        } else if (tagIs(chunk, "data") && !data) {
            data = chunk + 8;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even size.
        at += 8 + static_cast<std::size_t>(chunkSize) + (chunkSize & 1u);
    }
    if (!fmt) fail(name, "no fmt chunk");
    if (!data) fail(name, "no data chunk");

    const WavFormat f = readFormat(fmt, fmtSize, name);
    // A trailing partial frame carries no full sample for every channel; it is dropped.
    const std::size_t frames = dataSize / f.blockAlign;
    const double length = static_cast<double>(frames) / f.rate;
    if (length > AudioClip::kMaxSeconds)
        fail(name, "clip is " + std::to_string(static_cast<long long>(length)) + " s long, longer than the " +
                       std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) + " s a clip may be");
    return std::make_shared<const AudioClip>(name, toMixFormat(f, data, frames), length,
                                             static_cast<int>(f.rate), f.channels);
}

std::shared_ptr<const AudioClip> AudioClip::tone(float frequency, float seconds, float amplitude,
                                                 std::string name) {
    checkLength(seconds);
    const auto frames = static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * kSampleRate));
    std::vector<float> samples(frames * 2);
    const double w = 2.0 * std::numbers::pi * frequency / kSampleRate;
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<float>(amplitude * std::sin(w * static_cast<double>(i)));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples),
                                             static_cast<double>(frames) / kSampleRate, kSampleRate, 1);
}

std::shared_ptr<const AudioClip> AudioClip::silence(float seconds, std::string name) {
    return tone(0.0f, seconds, 0.0f, std::move(name));
}

}  // namespace wf
