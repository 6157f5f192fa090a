/*
 * Runs sound through whole test worlds: clips are loaded from content folders because level data
 * names them, sources start playing, and the mixer output or the world log shows the result. Most
 * scenes come from sceneWithClip, which places one AudioSource on an object called Speaker. The
 * tests also cover refused scenes, the choice of backend with and without a window, and the
 * listener volume that scales the mix. Content has to be in place before a scene naming it is
 * loaded.
 */
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace wf {
namespace {

namespace fs = std::filesystem;

// A 16-bit mono PCM WAV of `frames` frames at `rate`, every sample at half scale.
std::vector<unsigned char> monoWav(std::uint32_t rate, std::uint32_t frames) {
    std::vector<unsigned char> b;
    // Writes the lowest `bytes` bytes of v, low byte first as WAV requires: put(1, 2) gives 01 00.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    // 36 is everything after this field except the samples: WAVE tag 4, fmt chunk 24, data header
    // 8. For 6000 frames the field is 12036.
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate * 2, 4);
    // Two bytes per frame, then 16 bits per sample.
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) put(0x4000, 2);
    return b;
}

// The clip is pasted in as raw JSON, so a path must bring its own quotes. That also lets a test
// pass a value that is no string, such as 3.
std::string sceneWithClip(const std::string& clip) {
    return R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": )" +
           clip + "}}]}]}";
}

TEST(AudioModule, LoadsWavClipsNamedInLevelData) {
    test::TempFolder content("audio");
    content.writeBytes("sfx/step.wav", monoWav(24000, 6000));  // 0.25 s
    TestWorld w(content.options());
    w.load(sceneWithClip(R"("sfx/step.wav")"));
    AudioSource& src = w.component<AudioSource>("Speaker");
    // Stops here if the clip is unset, since the lines below dereference it.
    ASSERT_TRUE(src.clip);
    EXPECT_FLOAT_EQ(src.clip->length(), 0.25f);
    EXPECT_EQ(src.clip.path(), "sfx/step.wav");
    // Comparing pointers shows that the level and a later load by the same path share one clip.
    EXPECT_EQ(src.clip.get(), w->assets().load<AudioClip>("sfx/step.wav").get());  // loaded once
    EXPECT_TRUE(src.isPlaying());
    // 0.2 s lies inside the 0.25 s clip, and 0.3 s in total lies past its end.
    w.stepSeconds(0.2f);
    EXPECT_TRUE(src.isPlaying());
    w.stepSeconds(0.1f);
    EXPECT_FALSE(src.isPlaying());
}

TEST(AudioModule, LoadsVorbisClipsNamedInLevelData) {
    // As the browser package names its sounds.
    test::TempFolder content("audio");
    // The environment variable takes precedence over the source folder fixed at build time.
    const char* source = std::getenv("WF_SOURCE_DIR");
    fs::copy_file(
        fs::path(source ? source : WF_SOURCE_DIR_DEFAULT) / "tests/engine/audio/data/sine-mono-22k.ogg",
        content.path() / "step.ogg");
    TestWorld w(content.options());
    w.load(sceneWithClip(R"("step.ogg")"));
    AudioSource& src = w.component<AudioSource>("Speaker");
    ASSERT_TRUE(src.clip);
    EXPECT_FLOAT_EQ(src.clip->length(), 0.5f);
    EXPECT_EQ(src.clip->sourceRate(), 22050);
}

TEST(AudioModule, RefusesASceneWithAnUnusableClip) {
    test::TempFolder content("audio");
    std::vector<unsigned char> truncated = monoWav(24000, 100);
    // Keeps the 12-byte RIFF header and the 8-byte fmt chunk header, and nothing of the format
    // itself.
    truncated.resize(20);
    content.writeBytes("sfx/broken.wav", truncated);
    struct Case {
        const char* clip;
        const char* reason;
    };
    // Absent file, unreadable file, path outside the content folder, and wrong JSON type. The
    // broken file only has to be named, whatever the loader's wording.
    const Case cases[] = {
        {R"("sfx/missing.wav")", "AudioClip 'sfx/missing.wav' not found"},
        {R"("sfx/broken.wav")", "broken.wav"},
        {R"("../outside.wav")", "leaves the content folder"},
        {"3", "expected the path of a AudioClip or null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        TestWorld w(content.options());
        // A scene must be running first, to show that the failed load leaves it untouched.
        w.load(R"({"objects": [{"name": "Before"}]})");
        try {
            w.load(sceneWithClip(c.clip));
            ADD_FAILURE() << "the scene loaded";
        } catch (const LevelDataError& e) {
            // Exactly one error, and a guard for the indexing below.
            ASSERT_EQ(e.errors().size(), 1u);
            // The error has to point at the offending field by its place in the JSON, so a level
            // author can find it.
            EXPECT_NE(e.errors()[0].find("/objects/0/components/0/fields/clip"), std::string::npos)
                << e.errors()[0];
            EXPECT_NE(e.errors()[0].find(c.reason), std::string::npos) << e.errors()[0];
        }
        EXPECT_TRUE(w->find("Before"));  // the running scene stays
        // No source of the refused scene may stay registered with the audio module.
        EXPECT_EQ(audioOf(w.world()).sourceCount(), 0u);
    }
}

TEST(AudioModule, HeadlessWorldsUseTheNullBackendQuietly) {
    TestWorld w;
    EXPECT_STREQ(audioOf(w.world()).system().backend().name(), "null");
    // Falling back to the null backend is expected when headless, so it must not warn.
    EXPECT_TRUE(w.log().lines().empty());
}

TEST(AudioModule, WindowedWorldWithoutADeviceWarnsInTheWorldLog) {
    // SDL reads the driver from the environment; a driver that does not exist makes any machine deviceless.
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied because the pointer from getenv may become invalid once setenv changes the variable.
    const std::string savedValue = saved ? saved : "";
    ::setenv("SDL_AUDIODRIVER", "wf-no-such-driver", 1);
    WorldOptions o = TestWorld::defaultOptions();
    o.headless = false;
    {
        TestWorld w(o);
        EXPECT_STREQ(audioOf(w.world()).system().backend().name(), "null");
        // Exactly one warning, not one per frame or per source.
        EXPECT_EQ(w.logCount("continuing without sound on the null backend"), 1);
        ASSERT_FALSE(w.log().lines().empty());
        EXPECT_EQ(w.log().lines()[0].level, LogLevel::Warning);

        // Playback answers are the same as headless.
        w->assets().put<AudioClip>("test/beep.wav", AudioClip::tone(440, 0.5f));
        w.load(sceneWithClip(R"("test/beep.wav")"));
        // The clip lasts 0.5 s: still playing at 0.46 s, over at 0.52 s.
        w.stepSeconds(0.46f);
        EXPECT_TRUE(w.component<AudioSource>("Speaker").isPlaying());
        w.stepSeconds(0.06f);
        EXPECT_FALSE(w.component<AudioSource>("Speaker").isPlaying());
    }
    // A variable that was unset must be removed again; setting it to an empty string would not be
    // the same for later tests.
    if (saved)
        ::setenv("SDL_AUDIODRIVER", savedValue.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioListener, GlobalVolumeScalesAllSoundAndOutlivesSceneLoads) {
    TestWorld w;
    w->assets().put<AudioClip>("test/beep.wav", AudioClip::tone(440, 5.0f));
    const std::string scene = R"({"objects": [
        {"name": "Camera", "components": [{"type": "AudioListener"}]},
        {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": "test/beep.wav", "volume": 0.5}}]}]})";
    w.load(scene);
    ASSERT_TRUE(w.object("Camera").getComponent<AudioListener>());
    // Renders 4096 frames straight from the mixer, about 0.085 s or 37 periods of the 440 Hz tone,
    // enough to catch a crest.
    auto peak = [&] {
        std::vector<float> out(4096 * AudioClip::kChannels);
        audioOf(w.world()).mixer().render(out.data(), 4096);
        float p = 0;
        for (float s : out) p = std::max(p, std::abs(s));
        return p;
    };
    EXPECT_EQ(AudioListener::volume(w.world()), 1.0f);
    // Only the source's own volume of 0.5 applies while the listener volume is 1.
    EXPECT_NEAR(peak(), 0.5f, 1e-3);

    struct Case {
        float set;
        float read;
    };
    // Values outside 0 to 1 are clamped and NaN reads back as 0. The last row leaves 0.25 set for
    // the reload check below.
    const Case cases[] = {{0.5f, 0.5f},
                          {0.0f, 0.0f},
                          {1.5f, 1.0f},
                          {-0.2f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {0.25f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        AudioListener::setVolume(w.world(), c.set);
        EXPECT_EQ(AudioListener::volume(w.world()), c.read);
        // Source and listener volumes multiply: with the listener at 0.25 the peak is 0.5 * 0.25 =
        // 0.125.
        EXPECT_NEAR(peak(), 0.5f * c.read, 1e-3);
        EXPECT_TRUE(w.component<AudioSource>("Speaker").isPlaying());  // volume never stops a source
    }

    // Loading replaces the objects, yet the listener volume stays at 0.25 because it belongs to
    // the world's audio module and not to the scene.
    w.load(scene);
    EXPECT_EQ(audioOf(w.world()).listenerVolume(), 0.25f);
    EXPECT_NEAR(peak(), 0.125f, 1e-3);
}

}  // namespace
}  // namespace wf
