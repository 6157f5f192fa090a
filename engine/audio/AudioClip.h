#pragma once
// A sound in the mixer's format: interleaved stereo float frames at the mixing rate.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace wf {

/// A clip that cannot be loaded; what() names the file and the reason.
class AudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    static constexpr int kSampleRate = 48000;                ///< mixing rate, frames per second
    static constexpr std::uint32_t kMinSourceRate = 4000;    ///< lowest source sample rate accepted, Hz
    static constexpr std::uint32_t kMaxSourceRate = 384000;  ///< highest source sample rate accepted, Hz
    /// Longest clip accepted (it is held decoded at the mixing rate: about 115 MB at this length).
    static constexpr double kMaxSeconds = 300;
    static constexpr int kChannels = 2;  ///< every clip is stored as stereo

    /// Loads a WAV or an Ogg Vorbis file, told apart by their contents (the browser package ships
    /// Vorbis; see fromVorbisBytes). Throws AudioError naming the file and the reason.
    static std::shared_ptr<const AudioClip> load(const std::filesystem::path& file);
    /// Loads an 8- or 16-bit PCM WAV file (mono or stereo, any rate), converted to the mixer's format.
    /// Throws AudioError naming the file and the reason when it is missing or malformed.
    static std::shared_ptr<const AudioClip> loadWav(const std::filesystem::path& file);
    /// Same as loadWav, from bytes already in memory; `name` stands for the file in errors.
    static std::shared_ptr<const AudioClip> fromWavBytes(const std::vector<unsigned char>& bytes,
                                                         const std::string& name);
    /// Decodes an Ogg Vorbis stream (mono or stereo, the same rates and length as WAV) held in
    /// memory; `name` stands for the file in errors. A stream cut short, with its last page
    /// missing or part of a page gone, is refused as truncated.
    static std::shared_ptr<const AudioClip> fromVorbisBytes(const std::vector<unsigned char>& bytes,
                                                            const std::string& name);
    /// Sine of `frequency` Hz lasting `seconds`, peak `amplitude`. Throws std::invalid_argument
    /// for a negative or non-finite length.
    static std::shared_ptr<const AudioClip> tone(float frequency, float seconds, float amplitude = 1.0f,
                                                 std::string name = "tone");
    /// Silence lasting `seconds`.
    static std::shared_ptr<const AudioClip> silence(float seconds, std::string name = "silence");

    /// File name, or the generator's name.
    const std::string& name() const { return name_; }
    /// Duration in seconds, from the source's own frame count and rate.
    float length() const { return static_cast<float>(length_); }
    /// Duration in seconds at full precision; the playback clock compares against this.
    double lengthSeconds() const { return length_; }
    /// Frames at the mixing rate.
    std::size_t frames() const { return samples_.size() / kChannels; }
    /// Interleaved left/right samples, frames() * kChannels of them, in −1…1.
    const std::vector<float>& samples() const { return samples_; }
    /// Rate and channel count of the file the clip came from (the mixing format for generated clips).
    int sourceRate() const { return sourceRate_; }
    int sourceChannels() const { return sourceChannels_; }

    AudioClip(std::string name, std::vector<float> stereo, double lengthSeconds, int sourceRate,
              int sourceChannels);

private:
    std::string name_;
    std::vector<float> samples_;
    double length_ = 0;
    int sourceRate_ = kSampleRate;
    int sourceChannels_ = kChannels;
};

}  // namespace wf
