// The music playlist, sound zones, sounds that follow an animation and button clicks.

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "flow/MusicManager.h"
#include "flow/SoundTriger.h"
#include "flow/SoundWithAnimation.h"
#include "flow/UiSoundClick.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::FlowWorld;

struct Started {
    long frame;
    std::string clip;
};

// Every clip started in the world, with its frame.
std::vector<Started>& recordSounds(World& w, std::vector<Started>& out) {
    // The sink keeps a reference to `out`, so the vector has to stay alive for as long as sounds
    // can start.
    w.setTraceSink([&out](const Json& e) {
        if (e["event"] == "sound") out.push_back({e["frame"].get<long>(), e["clip"].get<std::string>()});
    });
    return out;
}

// Registers four tones of equal length under the paths that the scenes name. The pitch goes up
// before each use, giving 350, 400, 450 and 500 Hz.
void putClips(World& w, float seconds) {
    float pitch = 300;
    for (const char* name : {"a", "b", "c", "x"})
        w.assets().put<AudioClip>(std::string("music/") + name + ".wav",
                                  AudioClip::tone(pitch += 50, seconds));
}

std::string clipsOf(const std::vector<Started>& started) {
    std::string out;
    // "music/" is six characters long, so "music/a.wav" yields "a" and a run of tracks reads as a
    // string such as "abca". A path shorter than six characters would make substr throw.
    for (const Started& s : started) out += s.clip.substr(6, 1);
    return out;
}

// Both arguments are pasted in as raw JSON, so they must be array text such as `["music/a.wav"]`
// or `[]`. With playOnAwake off, the source does not start by itself, and what is heard comes from
// the MusicManager.
std::string musicScene(const std::string& playlist, const std::string& queue) {
    return R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "fields": {"playOnAwake": false}},
        {"type": "MusicManager", "fields": {"audioSource": "Music", "SoundtrackLib": )" +
           playlist + R"(, "activLib": )" + queue + "}}]}]}";
}

TEST(MusicManager, PlaysThePlaylistInOrderForeverEachTrackInTheFrameAfterTheLastEnds) {
    struct Case {
        const char* name;
        const char* playlist;
        const char* queue;
        const char* heard;
    };
    const Case cases[] = {
        {"three tracks", R"(["music/a.wav", "music/b.wav", "music/c.wav"])", "[]", "abcabcabca"},
        {"a pre-filled queue plays first, once", R"(["music/a.wav", "music/b.wav"])", R"(["music/x.wav"])",
         "xababababa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        std::vector<Started> started;
        recordSounds(w.world(), started);
        putClips(w.world(), 0.09f);
        w.load(musicScene(c.playlist, c.queue));
        w.step(50);  // 0.09 s tracks over frames of 0.02 s: each takes five frames, ten in a second
        EXPECT_EQ(clipsOf(started), c.heard);
        // Neighbouring starts are compared rather than absolute frames, so the result does not
        // depend on the frame in which the first track begins. A 0.09 s track covers 4.5 frames,
        // which makes the gap five whole ones.
        for (size_t i = 1; i < started.size(); ++i)
            EXPECT_EQ(started[i].frame - started[i - 1].frame, 5)
                << "track " << i << " waits for the one before";
    }
}

// With nothing to choose from, the manager must neither start a clip nor queue one. The empty log
// also rules out a warning repeated in each of the 20 frames.
TEST(MusicManager, AnEmptyPlaylistPlaysNothing) {
    TestWorld w;
    std::vector<Started> started;
    recordSounds(w.world(), started);
    w.load(musicScene("[]", "[]"));
    w.step(20);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(w.component<MusicManager>("Music").activLib.empty());
    EXPECT_TRUE(w.log().lines().empty());
}

// A zone around the origin whose sound plays at 0.5; the player starts outside it.
std::string zoneScene(float lerpTime) {
    return R"({"objects": [
        {"name": "Zone", "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}},
            {"type": "SoundTriger", "fields": {"Sound": "Brook", "LerpTime": )" +
           std::to_string(lerpTime) + R"(}}]},
        {"name": "Brook", "components": [
            {"type": "AudioSource", "fields": {"clip": "music/a.wav", "volume": 0.5, "loop": true, "playOnAwake": false}}]},
        {"name": "Player", "tag": "Player", "position": [0, 0, 20], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.5}},
            {"type": "Rigidbody", "fields": {"useGravity": false}}]}]})";
}

// Sets the position at once instead of moving through space, so a test must step the world
// afterwards for the zone to notice the entry or exit.
void movePlayer(TestWorld& w, Vec3 to) {
    w.object("Player").transform().setPosition(to);
}

TEST(SoundTriger, EnteringPlaysAtTheStartVolumeAndLeavingFadesOutThenStops) {
    TestWorld w;
    std::vector<Started> started;
    recordSounds(w.world(), started);
    putClips(w.world(), 10);
    w.load(zoneScene(2));
    AudioSource& brook = w.component<AudioSource>("Brook");
    SoundTriger& zone = w.component<SoundTriger>("Zone");
    w.step(2);
    EXPECT_FALSE(brook.isPlaying());
    movePlayer(w, {0, 0, 0});
    w.step(2);
    EXPECT_TRUE(brook.isPlaying());
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(brook.volume, 0.5f);

    movePlayer(w, {0, 0, 20});
    // A single frame is enough to register the exit: state 1 marks a fade in progress, and it
    // returns to 0 once the sound has stopped.
    w.step();
    EXPECT_EQ(zone.state, 1);
    // From 0.5 at 2 s per unit: one second of fading, then one more frame to stop.
    int frames = 0;
    // The limit of 200 frames keeps a fade that never finishes from hanging the run; the range
    // check below then reports it.
    while (brook.isPlaying() && frames < 200) {
        w.step();
        ++frames;
    }
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 52);
    // This is an exact comparison: the fade must end on 0 itself and not on a small remainder of
    // the last subtraction.
    EXPECT_EQ(brook.volume, 0);
    EXPECT_EQ(zone.state, 0);

    movePlayer(w, {0, 0, 0});
    w.step(2);
    EXPECT_TRUE(brook.isPlaying());
    EXPECT_EQ(brook.volume, 0.5f) << "the next entry restores the start volume";
}

TEST(SoundTriger, ReenteringDuringTheFadeRestartsTheSoundFromItsBeginning) {
    TestWorld w;
    std::vector<Started> started;
    recordSounds(w.world(), started);
    putClips(w.world(), 10);
    // At 1 s per unit, fading from 0.5 takes half a second, or 25 frames. Ten frames after the
    // exit the volume is therefore down to about 0.3 and the source is still playing, which is the
    // state this test needs on re-entry.
    w.load(zoneScene(1));
    AudioSource& brook = w.component<AudioSource>("Brook");
    movePlayer(w, {0, 0, 0});
    w.step(30);
    movePlayer(w, {0, 0, 20});
    w.step(10);
    EXPECT_LT(brook.volume, 0.5f);
    // About 40 frames of 0.02 s have played by now, close to 0.8 s. After the re-entry only two
    // more frames run, so a position below 0.1 s can only mean a restart.
    EXPECT_GT(brook.time(), 0.7f);
    movePlayer(w, {0, 0, 0});
    w.step(2);
    EXPECT_EQ(brook.volume, 0.5f);
    EXPECT_LT(brook.time(), 0.1f);
    EXPECT_EQ(started.size(), 2u);
    // 60 frames are 1.2 s, well beyond the half second a complete fade takes, so a fade left
    // running would have silenced the sound by now.
    w.step(60);
    EXPECT_EQ(brook.volume, 0.5f) << "the fade was cancelled";
}

TEST(SoundTriger, OtherObjectsNeitherStartNorFadeTheSound) {
    TestWorld w;
    putClips(w.world(), 10);
    w.load(zoneScene(1));
    // The tag changes before the move, so the same body with the same collider enters the zone and
    // only its tag can make the difference.
    w.object("Player").setTag("Untagged");
    movePlayer(w, {0, 0, 0});
    w.step(3);
    EXPECT_FALSE(w.component<AudioSource>("Brook").isPlaying());
    movePlayer(w, {0, 0, 20});
    w.step(3);
    // State 0 after the exit shows that the tag is checked on leaving as well as on entering.
    EXPECT_EQ(w.component<SoundTriger>("Zone").state, 0);
}

TEST(SoundWithAnimation, SpawnsItsSoundOncePerClipLength) {
    FlowWorld f;
    f.world().assets().put<AudioClip>("audio/creak.wav", AudioClip::tone(200, 0.2f));
    f.content().write("templates/creak.json", R"({"name": "Creak", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/creak.wav"}}, {"type": "DestroyAfterSound"}]})");
    f.content().write("anim/swing.json",
                      R"({"name": "Swing", "length": 1.5, "wrapMode": "Loop", "tracks": []})");
    f.play(R"({"objects": [{"name": "Mill", "position": [1, 2, 3], "components": [
        {"type": "Animation", "fields": {"clip": "anim/swing.json", "clips": ["anim/swing.json"]}},
        {"type": "SoundWithAnimation", "fields": {"SoundEffect": "templates/creak.json"}}]}]})",
           2);
    SoundWithAnimation& s = f.w().component<SoundWithAnimation>("Mill");
    std::vector<double> at;
    f.world().setTraceSink([&](const Json& e) {
        if (e["event"] == "create" && e["object"] == "Creak") at.push_back(e["time"].get<double>());
    });
    // Spawns are due at 1.5, 3.0 and 4.5 s. Even if each period ends one frame late, the third
    // comes by about 4.56 s, still inside the 4.6 s, while a fourth is not due before 6 s.
    f.w().stepSeconds(4.6f);
    // Timer still reads the full clip length between two spawns, so it holds the period and not
    // the time remaining.
    EXPECT_EQ(s.Timer, 1.5f);
    ASSERT_EQ(at.size(), 3u);
    // Each period may end a frame late (the float countdown lands just above 0), and the overshoot
    // is dropped, so the lateness adds up by at most a frame a period.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[size_t(i)], 1.5 * (i + 1), 0.021 * (i + 1)) << i;
    // Earlier creaks last 0.2 s and are gone by now, so the one from the last period, spawned
    // about 0.1 s ago, is the one left to check.
    for (GameObject* o : f.world().objects())
        if (o->name() == "Creak") {
            EXPECT_EQ(o->transform().position(), Vec3(1, 2, 3));
        }
}

TEST(UiSoundClick, EachClickSpawnsTheSoundAtTheButton) {
    FlowWorld f;
    f.world().assets().put<AudioClip>("audio/click.wav", AudioClip::tone(900, 0.05f));
    f.content().write("templates/click.json", R"({"name": "Click", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/click.wav"}}, {"type": "DestroyAfterSound"}]})");
    f.play(R"({"objects": [{"name": "Button", "position": [4, 5, 0], "components": [
        {"type": "UiSoundClick", "fields": {"go": "templates/click.json"}}]}]})",
           2);
    UiSoundClick& click = f.w().component<UiSoundClick>("Button");
    // The first click goes through the operation looked up by its name, the second is a direct
    // call, and both have to spawn a sound.
    ASSERT_TRUE(f.world().callOperation(click, "OnClick"));
    f.w().step();
    click.OnClick();
    f.w().step();
    int playing = 0;
    for (GameObject* o : f.world().objects())
        if (o->name() == "Click") {
            // isPlaying() counts as 0 or 1. The first click is two frames old here, 0.04 s of a
            // 0.05 s clip, so both sounds overlap and the sum must be 2; a click that replaced the
            // earlier sound would give 1.
            playing += o->getComponent<AudioSource>()->isPlaying();
            EXPECT_EQ(o->transform().position(), Vec3(4, 5, 0));
        }
    EXPECT_EQ(playing, 2);
    // Ten more frames are 0.2 s, four times the clip's length, which leaves ample time for both
    // objects to be removed.
    f.w().step(10);
    for (GameObject* o : f.world().objects()) EXPECT_NE(o->name(), "Click") << "removed after its clip";
}

}  // namespace
}  // namespace wf
