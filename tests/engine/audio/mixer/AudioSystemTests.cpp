/*
 * Checks which backend an audio system ends up with, and that the choice changes what is heard but
 * not what callers are told. Frame time goes in through update and the sources answer from it, so
 * one scripted scene can run on the null backend and on SDL's dummy driver and be compared answer
 * by answer. The last test follows the sound instead: SDL's disk driver writes the mix to a file
 * and the samples are read back.
 */
#include "engine/audio/mixer/AudioSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace wf {
namespace {

namespace fs = std::filesystem;

TEST(AudioSystem, WithoutADeviceFallsBackToNullWithOneWarning) {
    std::vector<std::string> warnings;
    AudioSystem audio(
        {.driver = "wf-no-such-driver", .warn = [&](const std::string& l) { warnings.push_back(l); }});
    EXPECT_STREQ(audio.backend().name(), "null");
    EXPECT_FALSE(audio.backend().rendersSound());
    // ASSERT ends the test here, since the lines below index the first warning and an empty list
    // has none.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("null backend"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("wf-no-such-driver"), std::string::npos) << warnings[0];

    SoundSource source = audio.createSource();
    source.setClip(AudioClip::silence(0.1f));
    source.play();
    // 0.08 s leaves the 0.1 s clip playing; the next 0.04 s bring the clock to 0.12 s and end it,
    // with no device taking any sound.
    audio.update(0.08f);
    EXPECT_TRUE(source.isPlaying());
    audio.update(0.04f);
    EXPECT_FALSE(source.isPlaying());
}

TEST(AudioSystem, NullBackendOnRequestIsSilentAboutIt) {
    int warnings = 0;
    AudioSystem audio({.useDevice = false, .warn = [&](const std::string&) { ++warnings; }});
    EXPECT_STREQ(audio.backend().name(), "null");
    EXPECT_EQ(warnings, 0);
}

// What a scene would ask each frame: is-playing and time of a clip, a looping clip and one-shots.
std::vector<std::string> playbackAnswers(AudioSystem& audio) {
    std::vector<std::string> answers;
    SoundSource once = audio.createSource();
    SoundSource loop = audio.createSource();
    once.setClip(AudioClip::tone(440, 0.3f));
    loop.setClip(AudioClip::tone(330, 0.25f));
    loop.setLoop(true);
    once.play();
    loop.play();
    // Sixty frames make one second: the 0.3 s clip ends after about 18 of them, the 12-frame
    // one-shots overlap from frame 14, and the 15-frame loop is stopped in its third pass.
    for (int frame = 0; frame < 60; ++frame) {
        if (frame == 10 || frame == 14) once.playOneShot(AudioClip::tone(550, 0.2f), 0.5f);
        if (frame == 40) loop.stop();
        audio.update(1.0f / 60);
        answers.push_back(std::to_string(once.isPlaying()) + " " + std::to_string(once.playingVoiceCount()) +
                          " " + std::to_string(once.time()) + " " + std::to_string(loop.isPlaying()) + " " +
                          std::to_string(loop.time()));
        // Let the device thread run between frames, as a real frame would.
        if (audio.backend().rendersSound()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return answers;
}

TEST(AudioSystem, DeviceAndNullBackendsGiveTheSameAnswers) {
    std::vector<std::string> nullAnswers, deviceAnswers;
    {
        AudioSystem audio({.useDevice = false});
        nullAnswers = playbackAnswers(audio);
    }
    {
        AudioSystem audio({.driver = "dummy"});
        // Had the dummy driver not opened, a fallback would compare the null backend with itself
        // and pass.
        ASSERT_STREQ(audio.backend().name(), "sdl");
        EXPECT_TRUE(audio.backend().rendersSound());
        deviceAnswers = playbackAnswers(audio);
    }
    EXPECT_EQ(deviceAnswers, nullAnswers);
}

TEST(AudioSystem, DeviceRendersTheMixThroughItsThread) {
    // SDL's disk driver writes what the device would play into a file.
    const fs::path out = fs::temp_directory_path() / ("wf_audio_device_" + std::to_string(getpid()) + ".raw");
    fs::remove(out);
    {
        AudioSystem audio({.driver = "disk", .device = out.string()});
        ASSERT_STREQ(audio.backend().name(), "sdl");
        // Set before play, so that no block of the tone goes out at full volume and lifts the peak
        // above 0.4.
        audio.mixer().setListenerVolume(0.5f);
        SoundSource source = audio.createSource();
        source.setClip(AudioClip::tone(440, 0.1f, 0.8f));
        source.setLoop(true);
        source.play();
        // Bytes in 0.2 s of interleaved float samples. If the deadline passes first, the sample
        // count assertion below fails rather than the loop hanging.
        const std::uintmax_t enough = AudioClip::kSampleRate / 5 * AudioClip::kChannels * sizeof(float);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        while ((!fs::exists(out) || fs::file_size(out, ec) < enough) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(out, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    fs::remove(out);
    ASSERT_GE(samples.size(), static_cast<std::size_t>(AudioClip::kSampleRate / 5 * AudioClip::kChannels));
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    // The tone's 0.8 times the listener's 0.5.
    EXPECT_NEAR(peak, 0.4f, 1e-3f);
}

}  // namespace
}  // namespace wf
