/*
 * Checks how an AudioSource behaves from level load to removal: starting, overlapping, pausing,
 * fading by field writes, looping, stopping and tracing. Most tests build a SoundWorld, which
 * stores two tones and loads one Speaker, then alternate between changing the source, stepping the
 * world and reading its state. Stepping moves playback time, while rendering through the mixer
 * only measures loudness. Clip lengths of 0.5 s and 0.3 s are chosen against the stepped times, so
 * each check falls clearly before or after an end.
 */
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace wf {
namespace {

constexpr float kBeepSeconds = 0.5f;

// A world whose content holds "test/beep.wav" (a 0.5 s tone at full amplitude) and "test/click.wav"
// (0.3 s), with one object "Speaker" carrying an AudioSource given `fields`.
struct SoundWorld {
    // The clips are stored before the load because the level names them by path and a source with
    // playOnAwake starts as the scene loads. The time scale is set first for the same reason.
    // `fields` is pasted in as a raw JSON object.
    explicit SoundWorld(const std::string& fields = R"({"clip": "test/beep.wav"})", float timeScale = 1) {
        w->assets().put<AudioClip>("test/beep.wav", AudioClip::tone(440, kBeepSeconds, 1.0f, "beep"));
        w->assets().put<AudioClip>("test/click.wav", AudioClip::tone(880, 0.3f, 1.0f, "click"));
        w->setTimeScale(timeScale);
        w.load(R"({"objects": [{"name": "Speaker", "children": [{"name": "Cone"}],
                                "components": [{"type": "AudioSource", "fields": )" +
               fields + "}]}]}");
    }
    AudioSource& source() { return w.component<AudioSource>("Speaker"); }
    Asset<AudioClip> clip(const std::string& path) { return w->assets().load<AudioClip>(path); }
    Mixer& mixer() { return audioOf(w.world()).mixer(); }
    // Peak of the next `frames` mixed frames.
    float peak(std::size_t frames = 2048) {
        // Interleaved stereo, so the buffer needs one float per channel and frame. The default
        // 2048 frames cover about 19 periods of the 440 Hz tone, enough to reach its crest.
        std::vector<float> out(frames * AudioClip::kChannels);
        mixer().render(out.data(), frames);
        float p = 0;
        for (float s : out) p = std::max(p, std::abs(s));
        return p;
    }
    TestWorld w;
};

// Sound follows real time: even at time scale 0 the clip has to end after its 0.5 s.
TEST(AudioSource, PlaysItsClipForItsLengthOnRealTimeWhateverTheTimeScale) {
    for (float timeScale : {1.0f, 0.5f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        SoundWorld s(R"({"clip": "test/beep.wav"})", timeScale);
        EXPECT_TRUE(s.source().isPlaying());
        s.w.stepSeconds(0.4f);
        EXPECT_TRUE(s.source().isPlaying());
        EXPECT_NEAR(s.source().time(), 0.4f, 1e-3);
        // Now at 0.46 s, still inside the clip; the next step of 0.06 s reaches 0.52 s.
        s.w.stepSeconds(0.06f);
        EXPECT_TRUE(s.source().isPlaying());
        s.w.stepSeconds(0.06f);
        EXPECT_FALSE(s.source().isPlaying());
        // A finished source reports time 0 and not the clip length, and gives its voice back to
        // the mixer.
        EXPECT_EQ(s.source().time(), 0.0f);
        EXPECT_EQ(s.mixer().playingVoiceCount(), 0);
    }
}

TEST(AudioSource, PlayOnAwakeFromLevelData) {
    struct Case {
        const char* fields;
        bool enabled;
        bool playing;
    };
    // Playback starts only with a clip, playOnAwake and an enabled component together; the other
    // rows each take one of these away.
    const Case cases[] = {
        {R"({"clip": "test/beep.wav"})", true, true},
        {R"({"clip": "test/beep.wav", "playOnAwake": false})", true, false},
        {R"({"clip": null})", true, false},
        {R"({"clip": "test/beep.wav"})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + (c.enabled ? "" : " disabled"));
        TestWorld w;
        w->assets().put<AudioClip>("test/beep.wav", AudioClip::tone(440, kBeepSeconds));
        w.load(std::string(
                   R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "enabled": )") +
               (c.enabled ? "true" : "false") + R"(, "fields": )" + c.fields + "}]}]}");
        w.step();
        EXPECT_EQ(w.component<AudioSource>("Speaker").isPlaying(), c.playing);
    }
}

TEST(AudioSource, DesignerFieldsInOrderWithDefaults) {
    const TypeInfo* info = Registry::instance().find("AudioSource");
    ASSERT_NE(info, nullptr);
    std::vector<std::string> names;
    for (const FieldInfo* f : info->fields()) names.push_back(f->name);
    // The order counts as well as the names, so inserting or moving a registered field fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"clip", "volume", "loop", "playOnAwake", "mute"}));
    // Built outside a world, which shows the defaults without level data.
    const AudioSource fresh;
    EXPECT_FALSE(fresh.clip);
    EXPECT_EQ(fresh.volume, 1.0f);
    EXPECT_FALSE(fresh.loop);
    EXPECT_TRUE(fresh.playOnAwake);
    EXPECT_FALSE(fresh.mute);
}

// The original is 0.3 s in when cloned. After another 0.3 s it has passed its 0.5 s end, while the
// clone, which began at 0, stands at 0.3 s.
TEST(AudioSource, ClonePlaysOnCreationFromItsOwnStart) {
    SoundWorld s;
    s.w.stepSeconds(0.3f);
    GameObject& clone = s.w->instantiate(s.w.object("Speaker"));
    AudioSource& cloned = *clone.getComponent<AudioSource>();
    EXPECT_TRUE(cloned.isPlaying());
    EXPECT_EQ(cloned.time(), 0.0f);
    s.w.stepSeconds(0.3f);
    EXPECT_FALSE(s.source().isPlaying());
    EXPECT_TRUE(cloned.isPlaying());
    EXPECT_NEAR(cloned.time(), 0.3f, 1e-3);
}

TEST(AudioSource, PlayRestartsAndOneShotsOverlap) {
    SoundWorld s;
    AudioSource& src = s.source();
    s.w.stepSeconds(0.2f);
    src.playOneShot(s.clip("test/click.wav"));
    s.w.stepSeconds(0.1f);
    src.playOneShot(s.clip("test/click.wav"), 0.5f);
    // The clip at 0.3 s, the first click at 0.1 s and the second at 0: each one-shot has a voice
    // of its own.
    EXPECT_EQ(src.playingVoiceCount(), 3);
    EXPECT_EQ(src.clip.path(), "test/beep.wav");  // one-shots leave the clip alone

    src.play();  // restarts the clip; the one-shots go on
    EXPECT_EQ(src.time(), 0.0f);
    // Still three, since the restart replaces the clip's voice and does not add one.
    EXPECT_EQ(src.playingVoiceCount(), 3);
    s.w.stepSeconds(0.22f);  // the first one-shot is over (0.32 s into its 0.3 s)
    EXPECT_EQ(src.playingVoiceCount(), 2);
    // The second click reaches 0.32 s and ends; the restarted clip is also at 0.32 s and has 0.18
    // s left.
    s.w.stepSeconds(0.1f);
    EXPECT_EQ(src.playingVoiceCount(), 1);
    s.w.stepSeconds(0.2f);
    EXPECT_FALSE(src.isPlaying());

    // A one-shot alone counts as playing, and stop() ends it.
    src.playOneShot(s.clip("test/click.wav"));
    EXPECT_TRUE(src.isPlaying());
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(s.mixer().playingVoiceCount(), 0);
}

TEST(AudioSource, OneShotWithoutAClipLogsAndPlaysNothing) {
    SoundWorld s(R"({"clip": null})");
    s.source().playOneShot({});
    EXPECT_FALSE(s.source().isPlaying());
    EXPECT_TRUE(s.w.logged("AudioSource.playOneShot on 'Speaker' was given no clip"));
    s.source().play();  // no clip: nothing starts, nothing is said
    EXPECT_FALSE(s.source().isPlaying());
    // The single line comes from playOneShot, where a missing clip is logged. play() on a source
    // without a clip stays silent.
    EXPECT_EQ(s.w.log().lines().size(), 1u);
}

TEST(AudioSource, FieldWritesTakeEffectByTheEndOfTheFrame) {
    SoundWorld s;
    AudioSource& src = s.source();
    // Measured before any step, so the load alone has started the sound at full level.
    EXPECT_NEAR(s.peak(), 1.0f, 1e-3);

    src.volume = 0.25f;
    // A plain field write reaches the mixer when the world steps, so the peak is read after the
    // step.
    s.w.step();
    EXPECT_NEAR(s.peak(), 0.25f, 1e-3);

    src.volume = 2;  // out of range: clamped, and the field shows it
    s.w.step();
    EXPECT_EQ(src.volume, 1.0f);
    // Below the range it clamps to 0, and a source at volume 0 goes on playing.
    src.volume = -0.01f;
    s.w.step();
    EXPECT_EQ(src.volume, 0.0f);
    EXPECT_TRUE(src.isPlaying());

    src.setVolume(1);
    src.mute = true;
    s.w.step();
    EXPECT_EQ(s.peak(), 0.0f);
    EXPECT_TRUE(src.isPlaying());  // muted, not stopped
    // The setter acts at once: the next peak is loud with no step between, unlike the field writes
    // above.
    src.setMute(false);
    EXPECT_NEAR(s.peak(), 1.0f, 1e-3);

    src.loop = true;
    s.w.stepSeconds(1.2f);
    EXPECT_TRUE(src.isPlaying());
    // Steps of 0.02 s: 4 * 0.02 + 1.2 = 1.28 s, which wraps at 0.5 s to 0.28 s. The frames
    // rendered by peak() do not count. Adding a step above changes this number.
    EXPECT_NEAR(src.time(), std::fmod(4 * 0.02 + 1.2, kBeepSeconds), 2e-3);  // four frames stepped before
    // Clearing loop lets the current round run out: 0.22 s are left at this point, and the step
    // below covers 0.5 s.
    src.loop = false;
    s.w.stepSeconds(kBeepSeconds);
    EXPECT_FALSE(src.isPlaying());

    // A new clip stops the one under way; play() applies it at once.
    src.play();
    src.clip = s.clip("test/click.wav");
    s.w.step();
    EXPECT_FALSE(src.isPlaying());
    src.clip = s.clip("test/beep.wav");
    src.play();
    // No step lies between the assignment and play(). Playing at 0.4 s shows that the beep was
    // started, since the click would have ended at 0.3 s.
    s.w.stepSeconds(0.4f);
    EXPECT_TRUE(src.isPlaying());
}

TEST(AudioSource, PauseHoldsThePlaybackUntilUnPause) {
    SoundWorld s;
    AudioSource& src = s.source();
    s.w.stepSeconds(0.2f);
    // Goes through the object by message name, so it also checks that Pause can be reached that
    // way.
    s.w.object("Speaker").sendMessage("Pause");
    EXPECT_FALSE(src.isPlaying());
    // Twice the clip's length, so a pause that let time run on would have ended the playback.
    s.w.stepSeconds(1.0f);
    EXPECT_NEAR(src.time(), 0.2f, 1e-3);
    EXPECT_EQ(s.peak(), 0.0f);
    s.w.object("Speaker").sendMessage("UnPause");
    EXPECT_TRUE(src.isPlaying());
    // Resumes from 0.2 s: this step reaches 0.48 s and the next one 0.52 s, past the end.
    s.w.stepSeconds(0.28f);
    EXPECT_TRUE(src.isPlaying());
    s.w.stepSeconds(0.04f);
    EXPECT_FALSE(src.isPlaying());

    src.play();
    src.pause();
    src.Play();  // play ends a pause
    EXPECT_TRUE(src.isPlaying());
}

// Disabling silences a source but keeps it registered; removing it also drops it from the module's
// count. Both the clip and a one-shot are sounding, so that every voice of the source has to go.
TEST(AudioSource, SwitchingOffOrRemovingStopsAndRemovalFreesTheSource) {
    struct Case {
        const char* name;
        std::function<void(TestWorld&)> act;
        bool removed;
    };
    const Case cases[] = {
        {"component disabled", [](TestWorld& w) { w.component<AudioSource>("Speaker").setEnabled(false); },
         false},
        {"object switched off", [](TestWorld& w) { w.object("Speaker").setActive(false); }, false},
        {"object removed", [](TestWorld& w) { w->destroy(w.object("Speaker")); }, true},
        {"component removed", [](TestWorld& w) { w->destroy(w.component<AudioSource>("Speaker")); }, true},
        {"scene replaced", [](TestWorld& w) { w.load(R"({"objects": []})"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundWorld s;
        s.source().playOneShot(s.clip("test/click.wav"));
        EXPECT_EQ(s.mixer().playingVoiceCount(), 2);
        EXPECT_EQ(audioOf(s.w.world()).sourceCount(), 1u);
        c.act(s.w);
        // The checks follow one step, so the effect is required by the end of the frame and not
        // within the call itself.
        s.w.step();
        EXPECT_EQ(s.mixer().playingVoiceCount(), 0);
        EXPECT_EQ(s.peak(), 0.0f);
        EXPECT_EQ(audioOf(s.w.world()).sourceCount(), c.removed ? 0u : 1u);
    }
}

TEST(AudioSource, SwitchedOffSourceCannotPlayAndPlaysAgainWhenSwitchedOn) {
    SoundWorld s;
    AudioSource& src = s.source();
    s.w.stepSeconds(0.2f);
    s.w.object("Speaker").setActive(false);
    src.play();
    src.playOneShot(s.clip("test/click.wav"));
    EXPECT_FALSE(src.isPlaying());
    // One line for play() and one for playOneShot(); neither refusal is silent.
    EXPECT_EQ(s.w.logCount("AudioSource on 'Speaker' cannot play"), 2);

    // No step follows: switching on starts the clip within the call, at 0 and not at the 0.2 s
    // reached earlier.
    s.w.object("Speaker").setActive(true);  // playOnAwake: plays again from the start
    EXPECT_TRUE(src.isPlaying());
    EXPECT_EQ(src.time(), 0.0f);

    // With playOnAwake off, enabling the component again leaves it silent until play() is called.
    src.playOnAwake = false;
    src.setEnabled(false);
    src.setEnabled(true);
    EXPECT_FALSE(src.isPlaying());
}

TEST(AudioSource, EveryStartOfPlaybackIsTraced) {
    TestWorld w;
    std::vector<Json> events;
    // Installed before the load, because the playOnAwake start happens during it and would
    // otherwise go unseen. Other kinds of event are filtered out.
    w->setTraceSink([&](const Json& e) {
        if (e.value("event", "") == "sound") events.push_back(e);
    });
    w->assets().put<AudioClip>("test/beep.wav", AudioClip::tone(440, kBeepSeconds));
    w->assets().put<AudioClip>("test/click.wav", AudioClip::tone(880, 0.3f));
    w.load(R"({"objects": [
        {"name": "Speaker", "components": [{"type": "AudioSource", "fields": {"clip": "test/beep.wav"}}]},
        {"name": "Quiet", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]}]})");
    AudioSource& src = w.component<AudioSource>("Speaker");
    // Moves the world from frame 0 to frame 1, so the start made by the load and the later ones
    // carry different frame numbers.
    w.step();
    src.playOneShot(w->assets().load<AudioClip>("test/click.wav"));
    src.play();
    w.component<AudioSource>("Quiet").play();  // no clip: no playback, no event
    w.object("Speaker").setActive(false);
    src.play();  // refused: no event

    // The start on load, the one-shot and the restart by play(). The two calls that began no
    // playback leave no event.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["object"], "Speaker");
    EXPECT_EQ(events[0]["clip"], "test/beep.wav");
    EXPECT_EQ(events[0]["frame"], 0);
    EXPECT_EQ(events[1]["clip"], "test/click.wav");
    EXPECT_EQ(events[1]["frame"], 1);
    EXPECT_EQ(events[2]["clip"], "test/beep.wav");

    // A clip made in code and never stored is named by its own name.
    events.clear();
    w.object("Speaker").setActive(true);
    src.playOneShot(Asset<AudioClip>(AudioClip::tone(220, 0.1f, 1.0f, "hum"), ""));
    ASSERT_EQ(events.size(), 2u);  // the playOnAwake start on switching on, then the one-shot
    EXPECT_EQ(events[0]["clip"], "test/beep.wav");
    EXPECT_EQ(events[1]["clip"], "hum");
}

}  // namespace
}  // namespace wf
