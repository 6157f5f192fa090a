/*
 * Turns WAV or Ogg Vorbis bytes, or a generated sine, into interleaved stereo floats at the mixing
 * rate. load() reads the whole file and picks the decoder by its first four bytes. Both decoders
 * check headers and length first, then feed source frames block by block through StreamResampler,
 * which does the rate conversion. Bad files end in fail(), which throws AudioError with the file's
 * name, while a bad length given to a generator throws std::invalid_argument. A clip's length
 * comes from the source's frame count, not from the resampled one.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>

// The decoder's code is compiled once, in StbVorbis.cpp.
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>

namespace wf {

namespace {

// The plain tag means PCM; the extensible one only says that the real tag sits further on in the
// fmt chunk.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Low byte first, built byte by byte, so neither the host's byte order nor the pointer's alignment
// matters. Bytes 0x44 0xAC give 0xAC44, which is 44100.
std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not fit
// after moving 24 bits.
std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Reads four bytes without a length, so callers check first that they are there.
bool tagIs(const unsigned char* p, const char* tag) {
    return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

// Never returns, so code after a check may rely on the condition it tested.
[[noreturn]] void fail(const std::string& name, const std::string& reason) {
    throw AudioError(name + ": " + reason);
}

// Outside this range a header is more likely damaged than meant, and resampling a 1 Hz
// header to the mix rate would inflate a tiny file into gigabytes.
void checkRate(std::uint32_t rate, const std::string& name) {
    // Both limits are themselves accepted. A rate of 0 is refused here too, which is what makes
    // the later divisions by the rate valid.
    if (rate < AudioClip::kMinSourceRate || rate > AudioClip::kMaxSourceRate)
        fail(name, "sample rate " + std::to_string(rate) + " Hz is outside " +
                       std::to_string(AudioClip::kMinSourceRate) + "…" +
                       std::to_string(AudioClip::kMaxSourceRate) + " Hz");
}

// A clip of exactly kMaxSeconds passes.
void checkSeconds(double seconds, const std::string& name) {
    if (seconds > AudioClip::kMaxSeconds)
        fail(name, "clip is " + std::to_string(static_cast<long long>(seconds)) +
                       " s long, longer than the " +
                       std::to_string(static_cast<int>(AudioClip::kMaxSeconds)) + " s a clip may be");
}

// The fmt chunk's fields that conversion needs; blockAlign is the size in bytes of one frame, all
// channels together.
struct WavFormat {
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::uint16_t blockAlign = 0;
};

// Whatever comes back has one or two channels of 8 or 16 bits, a rate in range and a matching
// block align. toMixFormat() and the frame count in fromWavBytes() rely on that and check nothing
// again. The size is tested before any field is read.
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
    checkRate(f.rate, name);
    // Stereo at 16 bits must give 2 * 2 = 4. toMixFormat() steps between frames by blockAlign but
    // between channels by the sample size, so the two have to agree. It also rules out a zero
    // divisor when frames are counted.
    if (f.blockAlign != f.channels * (f.bits / 8))
        fail(name, "block align " + std::to_string(f.blockAlign) + " does not match " +
                       std::to_string(f.channels) + " channel(s) of " + std::to_string(f.bits) + " bits");
    return f;
}

// Brings source frames to the mixer's rate by linear interpolation (enough for effects and music
// at game rates; clips convert once at load). Vorbis decodes in blocks, and
// WAV data is fed in blocks too: the resampler takes them as they come and keeps only the source
// frames its next output frame still needs, so a long or high-rate clip never sits whole in memory
// at its own rate.
class StreamResampler {
public:
    // step_ is the number of source frames per output frame: 2 for a 96000 Hz source, 0.5 for
    // 24000 Hz.
    explicit StreamResampler(std::uint32_t rate)
        : rate_(rate), step_(static_cast<double>(rate) / AudioClip::kSampleRate) {}

    // Two floats per output frame, and one spare frame because finish() may round the count up
    // where this truncates. 1000 source frames at step 2 reserve 1002 floats.
    void reserve(std::size_t sourceFrames) {
        out_.reserve(static_cast<std::size_t>(static_cast<double>(sourceFrames) / step_) * 2 + 2);
    }
    /// Appends `frames` source frames, `channels` planar arrays (a mono source feeds both sides).
    void push(float* const* planes, int channels, int frames) {
        for (int i = 0; i < frames; ++i) {
            const float l = planes[0][i];
            pending_.push_back(l);
            pending_.push_back(channels > 1 ? planes[1][i] : l);
        }
        total_ += static_cast<std::size_t>(frames);
        // Emits as far as the frames pushed so far allow; the rest waits for the next push or for
        // finish().
        emit(false);
    }
    std::size_t sourceFrames() const { return total_; }
    /// The rest of the output, now that the source's length is known.
    std::vector<float> finish() {
        // An empty source gives an empty clip. emit(true) must not run for it, since it always
        // wants at least one frame and would read from an empty buffer.
        if (total_ > 0) emit(true);
        // Hands over the output buffer, so this is the last call on a resampler that yields
        // samples.
        return std::move(out_);
    }

private:
    void emit(bool last) {
        // Before the end there is no target, and the missing right neighbour stops the loop
        // instead. At the end the length is rounded, with a minimum of one frame: a single frame
        // at 384000 Hz comes to 0.125, rounds to 0 and is raised to 1.
        const std::size_t want =
            last ? std::max<std::size_t>(static_cast<std::size_t>(std::llround(
                                             static_cast<double>(total_) * AudioClip::kSampleRate / rate_)),
                                         1)
                 : SIZE_MAX;
        std::size_t keepFrom = base_;
        while (next_ < want) {
            // Worked out afresh from the frame number; adding step_ each time would let rounding
            // errors pile up over a long clip.
            const double pos = static_cast<double>(next_) * step_;
            std::size_t i0 = static_cast<std::size_t>(pos);
            // With 1024 frames pushed at step 0.5, output frame 2045 at position 1022.5 still has
            // both neighbours; frame 2046 at 1023 needs source frame 1024 and waits.
            if (!last && i0 + 1 >= total_) break;  // its right neighbour has not been decoded yet
            // At the end both neighbours are held to the last source frame, which then simply
            // repeats. Four frames at 24000 Hz become eight, and the eighth, at position 3.5,
            // blends frame 3 with itself.
            i0 = std::min(i0, total_ - 1);
            const std::size_t i1 = std::min(i0 + 1, total_ - 1);
            const auto t = static_cast<float>(pos - static_cast<double>(i0));
            // i0 and i1 count from the start of the source, while pending_ starts at base_ and
            // holds two floats per frame.
            const float* a = &pending_[2 * (i0 - base_)];
            const float* b = &pending_[2 * (i1 - base_)];
            out_.push_back(a[0] + (b[0] - a[0]) * t);
            out_.push_back(a[1] + (b[1] - a[1]) * t);
            keepFrom = i0;
            ++next_;
        }
        // Positions only grow, so nothing left of the last i0 is needed again. Erasing once per
        // call, not once per output frame, keeps the shifting of the remaining floats cheap.
        if (keepFrom > base_) {
            pending_.erase(pending_.begin(),
                           pending_.begin() + static_cast<std::ptrdiff_t>(2 * (keepFrom - base_)));
            base_ = keepFrom;
        }
    }

    std::uint32_t rate_;
    double step_;
    std::vector<float> pending_;  // stereo source frames from base_ on
    // Source index of the first frame in pending_; it never passes the last left neighbour used.
    std::size_t base_ = 0;
    std::size_t total_ = 0;  // source frames pushed
    // Carries on across pushes, so block borders leave no seam in the output.
    std::size_t next_ = 0;   // next output frame
    std::vector<float> out_;
};

// `data` must hold `frames` whole frames of f.blockAlign bytes.
std::vector<float> toMixFormat(const WavFormat& f, const unsigned char* data, std::size_t frames) {
    auto sample = [&](std::size_t frame, int channel) -> float {
        const unsigned char* p = data + frame * f.blockAlign + channel * (f.bits / 8);
        // 8-bit samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 about 0.992.
        if (f.bits == 8) return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        // 16-bit samples are signed, so the cast must come before the widening: 0xFFFF is -1, not
        // 65535. Dividing by 32768 maps the lowest value to exactly -1.
        return static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
    };
    StreamResampler resampler(f.rate);
    resampler.reserve(frames);
    constexpr std::size_t kBlock = 1024;
    float left[kBlock], right[kBlock];
    float* const planes[2] = {left, right};
    for (std::size_t first = 0; first < frames; first += kBlock) {
        const std::size_t n = std::min(kBlock, frames - first);
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = sample(first + i, 0);
            // Mono is doubled here, so push() can be told two planes for every file.
            right[i] = f.channels == 2 ? sample(first + i, 1) : left[i];
        }
        resampler.push(planes, 2, static_cast<int>(n));
    }
    return resampler.finish();
}

// The comment header's lengths must fit in its packet: stb_vorbis trusts them, and a length of
// 0xFFFFFFFF makes it write past a zero-byte allocation.
void checkVorbisComments(const std::vector<unsigned char>& packet, const std::string& name) {
    constexpr std::size_t kTagged = 7;                      // packet type 3 and "vorbis"
    if (packet.size() < kTagged || packet[0] != 3) return;  // not a comment header: the decoder says so
    std::size_t at = kTagged;
    auto length = [&](const char* what) {
        // `at` never passes the packet's end, so this subtraction cannot wrap.
        if (packet.size() - at < 4)
            fail(name, std::string("damaged Vorbis comment header: no room for its ") + what);
        const std::uint32_t n = u32(packet.data() + at);
        at += 4;
        return static_cast<std::size_t>(n);
    };
    auto skip = [&](std::size_t n, const char* what) {
        // Compares with what is left instead of adding n to `at`, a sum that a huge length could
        // overflow where size_t has 32 bits.
        if (n > packet.size() - at)
            fail(name, std::string("damaged Vorbis comment header: its ") + what + " runs " +
                           std::to_string(n - (packet.size() - at)) + " bytes past the packet");
        at += n;
    };
    skip(length("vendor length"), "vendor text");
    const std::size_t comments = length("comment count");
    // Every comment takes at least its own 4-byte length, so 40 remaining bytes hold ten at most.
    // This bounds the loop below before it starts.
    if (comments > (packet.size() - at) / 4)
        fail(name, "damaged Vorbis comment header: " + std::to_string(comments) +
                       " comments cannot fit in the packet");
    // length() runs first, as the argument, and moves past the length field; skip() then measures
    // the text against what follows.
    for (std::size_t i = 0; i < comments; ++i) skip(length("comment length"), "comment");
}

// Each Ogg page must be whole and the last one must end the stream: stb_vorbis would otherwise
// play a cut download as a shorter sound without a word. The second packet, the comment header,
// is gathered on the way for checkVorbisComments.
void checkOggPages(const unsigned char* b, std::size_t size, const std::string& name) {
    // The fixed part of a page header. Its byte 5 holds the flags and byte 26 the number of
    // segment sizes that follow it.
    constexpr std::size_t kHeader = 27;
    constexpr unsigned char kEndOfStream = 0x04;
    // Packets count from 0, so this is the second one.
    constexpr std::size_t kCommentPacket = 1;
    std::size_t at = 0;
    bool ended = false;
    std::size_t packet = 0;
    std::vector<unsigned char> comments;
    while (at < size) {
        const std::size_t left = size - at;
        // With fewer than four bytes left only those are compared, so a tail of "Og" gets past
        // here and is reported as a page cut short.
        const bool capture = std::equal(b + at, b + at + std::min<std::size_t>(left, 4), "OggS");
        if (!capture) fail(name, "no Ogg page at byte " + std::to_string(at) + " (damaged, or not Ogg)");
        // The first test protects the read of byte 26 in the second, which makes sure the table of
        // segment sizes is there before it is summed.
        if (left < kHeader || left - kHeader < b[at + 26])
            fail(name, "truncated: the Ogg page at byte " + std::to_string(at) + " is cut short");
        const std::size_t segments = b[at + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += b[at + kHeader + i];
        const std::size_t present = left - kHeader - segments;
        if (body > present)
            fail(name, "truncated: the Ogg page at byte " + std::to_string(at) + " declares " +
                           std::to_string(body) + " bytes, " + std::to_string(present) + " present");
        // A packet is a run of 255-byte segments ended by a shorter one, across pages.
        const unsigned char* data = b + at + kHeader + segments;
        // Stops looking once the comment packet is complete; later pages are only measured.
        // `packet` and `comments` live outside the page loop, so a packet may continue on the next
        // page.
        for (std::size_t i = 0; i < segments && packet <= kCommentPacket; ++i) {
            const std::size_t n = b[at + kHeader + i];
            if (packet == kCommentPacket) comments.insert(comments.end(), data, data + n);
            data += n;
            // A 600-byte packet is stored as 255, 255 and 90. One of exactly 510 bytes needs a
            // closing segment of 0, which counts as shorter and ends it.
            if (n < 255) ++packet;
        }
        // Overwritten by each page, so after the loop it speaks for the last one. For empty input
        // it stays false and the stream is refused.
        ended = (b[at + 5] & kEndOfStream) != 0;
        at += kHeader + segments + body;
    }
    if (!ended)
        fail(name,
             "truncated: the Ogg stream stops at byte " + std::to_string(size) + " before its last page");
    checkVorbisComments(comments, name);
}

// Puts the decoder's error codes into words for fail(); codes without a case of their own keep
// their number in the message.
std::string vorbisReason(int error) {
    switch (error) {
        case VORBIS_outofmem:
            return "the Vorbis headers ask for more decoder memory than a clip may have";
        case VORBIS_feature_not_supported:
            return "the Vorbis stream uses floor type 0, which the decoder lacks";
        case VORBIS_too_many_channels:
            return "the Vorbis stream has too many channels";
        case VORBIS_unexpected_eof:
            return "truncated: the Vorbis stream ends inside a packet";
        case VORBIS_invalid_first_page:
        case VORBIS_bad_packet_type:
        case VORBIS_ogg_skeleton_not_supported:
            return "not Vorbis: the Ogg file holds another kind of stream";
        default:
            return "damaged Vorbis data (decoder error " + std::to_string(error) + ")";
    }
}

// Decoder memory for the headers and one block: real files need a few hundred kilobytes, and
// damaged headers must not make it allocate without bound.
constexpr int kVorbisDecoderBytes = 4 << 20;

// Runs before the length is turned into a frame count, because rounding NaN or infinity to an
// integer has no defined result. Zero is allowed and gives a clip without frames.
void checkLength(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        throw std::invalid_argument("clip length must be a finite number of seconds >= 0, got " +
                                    std::to_string(seconds));
}

}  // namespace

// Checks nothing: `stereo` must already be interleaved at the mixing rate. The length is passed
// separately because resampling rounds the frame count.
AudioClip::AudioClip(std::string name, std::vector<float> stereo, double lengthSeconds, int sourceRate,
                     int sourceChannels)
    : name_(std::move(name)),
      samples_(std::move(stereo)),
      length_(lengthSeconds),
      sourceRate_(sourceRate),
      sourceChannels_(sourceChannels) {}

namespace {

std::vector<unsigned char> readFileBytes(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(name, "cannot open the file");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set bad(), so only a real read failure ends here.
    if (in.bad()) fail(name, "read error");
    return bytes;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::loadWav(const std::filesystem::path& file) {
    const std::string name = file.string();
    // Does not look for Ogg; such a file fails as not being RIFF.
    return fromWavBytes(readFileBytes(file, name), name);
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& file) {
    const std::string name = file.string();
    const std::vector<unsigned char> bytes = readFileBytes(file, name);
    // Whatever does not start with an Ogg page is treated as WAV, whose checks then name the
    // problem.
    if (bytes.size() >= 4 && tagIs(bytes.data(), "OggS")) return fromVorbisBytes(bytes, name);
    return fromWavBytes(bytes, name);
}

// Walks the chunks once, noting where fmt and data lie, and converts only afterwards, so their
// order in the file does not matter. Other chunks are stepped over.
std::shared_ptr<const AudioClip> AudioClip::fromWavBytes(const std::vector<unsigned char>& bytes,
                                                         const std::string& name) {
    const std::size_t size = bytes.size();
    if (size < 12) fail(name, "too short for a WAV header (" + std::to_string(size) + " bytes)");
    const unsigned char* b = bytes.data();
    if (!tagIs(b, "RIFF")) fail(name, "not a RIFF file");
    if (!tagIs(b + 8, "WAVE")) fail(name, "RIFF file is not WAVE");

    // These point into `bytes`; nothing is copied before the conversion.
    const unsigned char* fmt = nullptr;
    std::uint32_t fmtSize = 0;
    const unsigned char* data = nullptr;
    std::uint32_t dataSize = 0;
    std::size_t at = 12;
    // A tail of fewer than eight bytes cannot hold a chunk header and is ignored.
    while (at + 8 <= size) {
        const unsigned char* chunk = b + at;
        const std::uint32_t chunkSize = u32(chunk + 4);
        // The loop condition guarantees size - at >= 8, so the subtraction cannot wrap, and a
        // large declared size cannot overflow a sum.
        if (chunkSize > size - at - 8)
            fail(name, "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' at byte " +
                           std::to_string(at) + " is truncated (" + std::to_string(chunkSize) +
                           " bytes declared, " + std::to_string(size - at - 8) + " present)");
        // The first chunk of each kind wins; repeats are skipped.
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
    // Absence is told by the pointer, not the size: an empty data chunk is accepted and gives a
    // clip of length 0.
    if (!fmt) fail(name, "no fmt chunk");
    if (!data) fail(name, "no data chunk");

    const WavFormat f = readFormat(fmt, fmtSize, name);
    // A trailing partial frame carries no full sample for every channel; it is dropped.
    const std::size_t frames = dataSize / f.blockAlign;
    const double length = static_cast<double>(frames) / f.rate;
    // Comes before the conversion, so an overlong clip is refused before its output is allocated.
    checkSeconds(length, name);
    return std::make_shared<const AudioClip>(name, toMixFormat(f, data, frames), length,
                                             static_cast<int>(f.rate), f.channels);
}

std::shared_ptr<const AudioClip> AudioClip::fromVorbisBytes(const std::vector<unsigned char>& bytes,
                                                            const std::string& name) {
    // The decoder takes the size as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) fail(name, "file too large for a clip");
    // Has to run before the decoder opens the stream, since opening already parses the comment
    // header.
    checkOggPages(bytes.data(), bytes.size(), name);

    // All the decoder's memory comes from this buffer. It is declared before `v` and so is
    // destroyed after it, when the decoder has been closed.
    std::vector<char> arena(kVorbisDecoderBytes);
    const stb_vorbis_alloc alloc{arena.data(), kVorbisDecoderBytes};
    int error = 0;
    // The deleter closes the decoder on every way out, including the throws below.
    std::unique_ptr<stb_vorbis, decltype(&stb_vorbis_close)> v(
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, &alloc),
        &stb_vorbis_close);
    if (!v) fail(name, vorbisReason(error));
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (info.channels != 1 && info.channels != 2)
        fail(name, "unsupported channel count " + std::to_string(info.channels) + ", need mono or stereo");
    checkRate(info.sample_rate, name);

    // The stream's own length (from its last page) refuses a long clip before any decoding; the
    // count while decoding holds a stream whose last page understates it to the same cap.
    const auto maxFrames = static_cast<std::size_t>(AudioClip::kMaxSeconds * info.sample_rate);
    // Serves only to refuse and to reserve; the clip's length is taken from the frames actually
    // decoded.
    const std::size_t declared = stb_vorbis_stream_length_in_samples(v.get());
    checkSeconds(static_cast<double>(declared) / info.sample_rate, name);
    StreamResampler resampler(info.sample_rate);
    resampler.reserve(declared);
    for (;;) {
        int channels = 0;
        float** planes = nullptr;
        // The planes belong to the decoder, so they are pushed before the next call reuses them. A
        // count of 0 may mean the end or an error, which is sorted out after the loop.
        const int n = stb_vorbis_get_frame_float(v.get(), &channels, &planes);
        if (n <= 0) break;
        // At 48000 Hz the cap is 14,400,000 frames; the block that would cross it makes
        // checkSeconds() throw before it is pushed.
        if (resampler.sourceFrames() + static_cast<std::size_t>(n) > maxFrames)
            checkSeconds(static_cast<double>(resampler.sourceFrames() + static_cast<std::size_t>(n)) /
                             info.sample_rate,
                         name);
        resampler.push(planes, channels, n);
    }
    // Running out of data is the normal end here, as checkOggPages() has already refused streams
    // cut short. Any other error discards what was decoded.
    if (const int e = stb_vorbis_get_error(v.get()); e != VORBIS__no_error && e != VORBIS_need_more_data)
        fail(name, vorbisReason(e));
    const double length = static_cast<double>(resampler.sourceFrames()) / info.sample_rate;
    return std::make_shared<const AudioClip>(name, resampler.finish(), length,
                                             static_cast<int>(info.sample_rate), info.channels);
}

std::shared_ptr<const AudioClip> AudioClip::tone(float frequency, float seconds, float amplitude,
                                                 std::string name) {
    checkLength(seconds);
    const auto frames = static_cast<std::size_t>(std::llround(static_cast<double>(seconds) * kSampleRate));
    std::vector<float> samples(frames * 2);
    // Radians per frame: 12000 Hz gives a quarter turn, so frame 1 is at the peak.
    const double w = 2.0 * std::numbers::pi * frequency / kSampleRate;
    for (std::size_t i = 0; i < frames; ++i) {
        auto v = static_cast<float>(amplitude * std::sin(w * static_cast<double>(i)));
        samples[2 * i] = v;
        samples[2 * i + 1] = v;
    }
    // The length follows the rounded frame count, so it matches the samples exactly even where
    // `seconds` does not fall on a frame.
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples),
                                             static_cast<double>(frames) / kSampleRate, kSampleRate, 1);
}

std::shared_ptr<const AudioClip> AudioClip::silence(float seconds, std::string name) {
    // At frequency 0 the sine stays at 0, and tone() brings its length check along.
    return tone(0.0f, seconds, 0.0f, std::move(name));
}

}  // namespace wf
