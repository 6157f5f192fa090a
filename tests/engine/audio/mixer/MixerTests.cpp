/*
 * Drives a mixer by hand, the tests standing in for both the frame loop and the audio device. Two
 * calls move things along: update steps the frame clock, from which sources report whether they
 * play and at what time, and render fills a buffer of interleaved float samples. Most tests use
 * silent clips and the clock alone; those about volume, clamping, pausing or stopping also render
 * a tone and look at its peak. Times are picked a little before or after a clip's end, so float
 * rounding in the summed frame times can't decide a result.
 */
#include "engine/audio/mixer/Mixer.h"
#include "engine/audio/mixer/SoundSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wf {
namespace {

// Steps the frame clock by `seconds` in frames of `dt`.
void advance(Mixer& mixer, double seconds, float dt = 0.02f) {
    // Rounds because the quotient can fall just short of a whole number: (1.0 - 0.1f) / 0.1f is
    // about 8.9999999, which truncation would turn into 8 frames instead of 9.
    for (long n = std::lround(seconds / dt); n > 0; --n) mixer.update(dt);
}

// Returns the largest absolute sample over both channels. It is not a passive look: it renders the
// next `frames` frames, so it also adds to the mixer's frame counts.
float peakOf(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(frames * AudioClip::kChannels);
    mixer.render(out.data(), frames);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(Mixer, SourcePlaysForItsClipLengthOnTheFrameClock) {
    for (float dt : {0.02f, 1.0f / 60, 0.1f}) {
        SCOPED_TRACE(dt);
        Mixer mixer;
        SoundSource source = mixer.createSource();
        source.setClip(AudioClip::silence(1.0f));
        source.play();
        EXPECT_TRUE(source.isPlaying());
        // Stops one frame before the end. The two frames after that go past 1.0 s for certain,
        // where a single one would land on the boundary and leave the answer to rounding.
        advance(mixer, 1.0 - dt, dt);
        EXPECT_TRUE(source.isPlaying());
        EXPECT_NEAR(source.time(), 1.0 - dt, 1e-3);
        advance(mixer, 2 * dt, dt);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(source.time(), 0.0f);
    }
}

TEST(Mixer, LoopingRepeatsUntilLoopIsClearedOrStopped) {
    Mixer mixer;
    SoundSource source = mixer.createSource();
    source.setClip(AudioClip::silence(0.5f));
    source.setLoop(true);
    source.play();
    // Two whole passes of 0.5 s and 0.3 s of the third.
    advance(mixer, 1.3);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.3, 1e-3);

    // Clearing the loop lets the pass under way finish.
    source.setLoop(false);
    // 1.46 s in all, still inside the third pass, which ends at 1.5 s; the 0.06 s that follow
    // reach 1.52 s.
    advance(mixer, 0.16);
    EXPECT_TRUE(source.isPlaying());
    advance(mixer, 0.06);
    EXPECT_FALSE(source.isPlaying());

    source.setLoop(true);
    source.play();
    advance(mixer, 0.7);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    advance(mixer, 0.1);
    EXPECT_FALSE(source.isPlaying());
}

TEST(Mixer, PlayRestartsFromTheStart) {
    Mixer mixer;
    SoundSource source = mixer.createSource();
    source.setClip(AudioClip::silence(1.0f));
    source.play();
    advance(mixer, 0.6);
    source.play();
    EXPECT_EQ(source.time(), 0.0f);
    advance(mixer, 0.9);  // 1.5 s after the first play: still playing, 0.9 s into the restart
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.9, 1e-3);
    // 1.02 s after the restart, just past the clip's end.
    advance(mixer, 0.12);
    EXPECT_FALSE(source.isPlaying());
}

TEST(Mixer, StopSilencesClipAndOneShots) {
    Mixer mixer;
    SoundSource source = mixer.createSource();
    source.setClip(AudioClip::tone(440, 1.0f));
    source.play();
    source.playOneShot(AudioClip::tone(220, 1.0f));
    advance(mixer, 0.2);
    ASSERT_EQ(source.playingVoiceCount(), 2);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    // The voices must be gone from the mix as well, not just from the source's answers: both tones
    // had 0.8 s left.
    EXPECT_EQ(peakOf(mixer, 480), 0.0f);
}

TEST(Mixer, OneShotsOverlapAndAreEachCounted) {
    Mixer mixer;
    SoundSource source = mixer.createSource();
    auto clip = AudioClip::silence(1.0f);
    source.playOneShot(clip);
    advance(mixer, 0.5);
    source.playOneShot(clip);
    advance(mixer, 0.3);  // 0.8 s: both sound
    EXPECT_EQ(source.playingVoiceCount(), 2);
    EXPECT_EQ(mixer.playingVoiceCount(), 2);
    EXPECT_TRUE(source.isPlaying());
    advance(mixer, 0.4);  // 1.2 s: the first has ended, the second keeps the source playing
    EXPECT_EQ(source.playingVoiceCount(), 1);
    EXPECT_TRUE(source.isPlaying());
    advance(mixer, 0.4);  // 1.6 s: both ended
    EXPECT_FALSE(source.isPlaying());

    // A one-shot leaves the source's own clip and playback alone.
    source.setClip(AudioClip::silence(2.0f));
    source.play();
    advance(mixer, 0.5);
    source.playOneShot(AudioClip::silence(0.1f));
    // The clip and the one-shot count as two voices, while time and clip still speak for the
    // source's own clip and not for the 0.1 s one-shot.
    EXPECT_EQ(source.playingVoiceCount(), 2);
    EXPECT_NEAR(source.time(), 0.5, 1e-3);
    EXPECT_FLOAT_EQ(source.clip()->length(), 2.0f);
}

TEST(Mixer, NothingToPlayLeavesTheSourceStopped) {
    Mixer mixer;
    SoundSource source = mixer.createSource();
    source.play();  // no clip
    EXPECT_FALSE(source.isPlaying());
    // A clip of no length and a null one-shot are both accepted and start no voice, so the source
    // stays stopped without the clock having to move.
    source.setClip(AudioClip::silence(0));
    source.play();
    source.playOneShot(AudioClip::silence(0));
    source.playOneShot(nullptr);
    EXPECT_FALSE(source.isPlaying());

    // Changing the clip stops the old one.
    source.setClip(AudioClip::silence(1));
    source.play();
    // The new clip doesn't take over the playback; it needs a play of its own.
    source.setClip(AudioClip::silence(1));
    EXPECT_FALSE(source.isPlaying());
}

TEST(Mixer, PauseAllHoldsEveryClock) {
    Mixer mixer;
    SoundSource source = mixer.createSource();
    source.setClip(AudioClip::tone(440, 1.0f));
    source.play();
    advance(mixer, 0.4);
    mixer.pauseAll();
    // Five times the clip's length, so a clock that ran on during the pause would have ended it.
    advance(mixer, 5.0);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.4, 1e-3);
    EXPECT_EQ(peakOf(mixer, 480), 0.0f);
    mixer.resumeAll();
    EXPECT_GT(peakOf(mixer, 480), 0.5f);
    // 0.4 s before the pause and 0.62 s after it make 1.02 s; the paused 5 s don't count.
    advance(mixer, 0.62);
    EXPECT_FALSE(source.isPlaying());
}

TEST(Mixer, DestroyingOrReplacingTheHandleSilencesItsVoices) {
    Mixer mixer;
    auto clip = AudioClip::tone(440, 1.0f);
    {
        SoundSource source = mixer.createSource();
        source.setClip(clip);
        source.play();
        source.playOneShot(clip);
        EXPECT_EQ(mixer.playingVoiceCount(), 2);
    }
    // The handle owns its voices: leaving the scope ends both the clip and the one-shot, though
    // the shared clip itself is still held here.
    EXPECT_EQ(mixer.playingVoiceCount(), 0);
    EXPECT_EQ(peakOf(mixer, 480), 0.0f);

    SoundSource a = mixer.createSource();
    a.setClip(clip);
    a.play();
    // Moving hands the playing voice to the new handle and leaves the old one empty but still
    // callable.
    SoundSource b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_FALSE(a.isPlaying());
    a.play();  // an empty handle does nothing
    EXPECT_TRUE(b.isPlaying());
    b = mixer.createSource();  // the old source goes with the assignment
    EXPECT_EQ(mixer.playingVoiceCount(), 0);
}

// One row of the volume table. The expected peak is the tone's 0.8 times both volumes, and times
// the scale for a one-shot: 0.8 * 0.5 * 0.5 * 0.5 = 0.1. The row with volumes 2.0 and 1.5 expects
// 0.8 because each volume is clamped before the product; clamping just the mixed sample would give
// 1.0.
struct GainCase {
    float sourceVolume;
    float listenerVolume;
    float oneShotScale;  // 0: play the clip instead of a one-shot
    float expectedPeak;
};

TEST(Mixer, RenderedPeakFollowsVolumeAndListenerVolume) {
    const GainCase cases[] = {
        {1.0f, 1.0f, 0, 0.8f},    {0.5f, 1.0f, 0, 0.4f},    {1.0f, 0.25f, 0, 0.2f},
        {0.5f, 0.5f, 0, 0.2f},    {0.0f, 1.0f, 0, 0.0f},    {1.0f, 0.0f, 0, 0.0f},
        {1.0f, 1.0f, 0.5f, 0.4f}, {0.5f, 0.5f, 0.5f, 0.1f}, {2.0f, 1.5f, 0, 0.8f},  // volumes clamp to 1
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.sourceVolume << " " << c.listenerVolume << " " << c.oneShotScale);
        Mixer mixer;
        SoundSource source = mixer.createSource();
        auto clip = AudioClip::tone(440, 0.5f, 0.8f);
        source.setVolume(c.sourceVolume);
        mixer.setListenerVolume(c.listenerVolume);
        if (c.oneShotScale > 0) {
            source.playOneShot(clip, c.oneShotScale);
        } else {
            source.setClip(clip);
            source.play();
        }
        EXPECT_NEAR(peakOf(mixer, 4800), c.expectedPeak, 1e-3f);
    }
}

// Five blocks of 480 frames are rendered: no voice, a silent clip, a muted listener, a tone, a
// pause. The rendered count takes in all five, the audible count just the tone's.
TEST(Mixer, CountsRenderedAndAudibleFrames) {
    // Only blocks that carry sound count as audible: not silence, a muted listener or a pause.
    Mixer mixer;
    SoundSource source = mixer.createSource();
    peakOf(mixer, 480);
    source.setClip(AudioClip::silence(1.0f));
    source.play();
    peakOf(mixer, 480);
    EXPECT_EQ(mixer.audibleFrames(), 0u);
    // Setting the clip stops the silent one, hence the second play.
    source.setClip(AudioClip::tone(440, 1.0f, 0.5f));
    source.play();
    mixer.setListenerVolume(0);
    peakOf(mixer, 480);
    EXPECT_EQ(mixer.audibleFrames(), 0u);
    mixer.setListenerVolume(1);
    peakOf(mixer, 480);
    EXPECT_EQ(mixer.audibleFrames(), 480u);
    mixer.pauseAll();
    peakOf(mixer, 480);
    EXPECT_EQ(mixer.audibleFrames(), 480u);
    EXPECT_EQ(mixer.renderedFrames(), 5 * 480u);
}

TEST(Mixer, RenderSumsVoicesClampsAndEndsWithTheClip) {
    Mixer mixer;
    SoundSource a = mixer.createSource();
    SoundSource b = mixer.createSource();
    auto clip = AudioClip::tone(440, 0.05f, 0.8f);
    a.setClip(clip);
    b.setClip(clip);
    a.play();
    b.play();
    std::vector<float> out(4800 * 2);
    mixer.render(out.data(), 4800);  // 0.1 s: the 0.05 s clip sounds in the first half only
    // 2400 frames are 0.05 s, and the factor 2 steps over both channels of each frame.
    const auto half = out.begin() + 2400 * 2;
    auto peak = [](auto from, auto to) {
        float p = 0;
        for (auto it = from; it != to; ++it) p = std::max(p, std::abs(*it));
        return p;
    };
    EXPECT_EQ(peak(out.begin(), half), 1.0f);  // 0.8 + 0.8, clamped
    EXPECT_EQ(peak(half, out.end()), 0.0f);

    // A looping clip keeps sounding past its end.
    a.setLoop(true);
    a.play();
    // Only `a` was started again, so the peak is one voice's 0.8, and the second half of the
    // buffer is the loop's second pass.
    mixer.render(out.data(), 4800);
    EXPECT_GT(peak(half, out.end()), 0.7f);
}

TEST(Mixer, WithADeviceTheTailStillRendersAfterTheClockEnds) {
    // The device may lag the frame clock by a buffer; the end of the clip must still reach it.
    for (bool device : {true, false}) {
        SCOPED_TRACE(device);
        Mixer mixer;
        mixer.setDeviceAttached(device);
        SoundSource source = mixer.createSource();
        source.setClip(AudioClip::tone(440, 0.1f, 0.8f));
        source.play();
        // The clock runs to 0.2 s, past the 0.1 s clip, before anything is rendered. The source
        // reports its end either way; with a device attached the unrendered sound still comes out,
        // and without one it is dropped.
        advance(mixer, 0.2);
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(peakOf(mixer, 480) > 0.5f, device);
    }
}

}  // namespace
}  // namespace wf
