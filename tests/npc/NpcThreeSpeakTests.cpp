/*
 * Checks an NPC that speaks one part of its text for each entry of the player into its zone. An
 * entry sets StartSay, the NPC turns until its ray finds the player, and then the voice and the
 * subtitle for the part at SpeakCount start. Speaking ends after SayClipLength, while the count
 * moves on later, when the subtitle is done. loadNpc builds the scene and visit makes one entry
 * and exit, so the tests mainly vary the timing between visits.
 */
#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "npc/NpcThreeSpeak.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace wf {
namespace {

void putAssets(World& w) {
    for (const char* name : {"idle", "turn", "talk"}) {
        auto clip = std::make_shared<AnimationClip>();
        clip->name = name;
        clip->length = 1;
        clip->wrapMode = WrapMode::Loop;
        w.assets().put<AnimationClip>(std::string("anim/npc-") + name + ".json", clip);
    }
    // The voices last 2 s, much longer than the SayClipLength of 0.5 in the scene, so an end of
    // speaking after half a second must come from that field and not from the audio.
    for (int i = 0; i < 3; ++i)
        w.assets().put<AudioClip>("audio/part" + std::to_string(i) + ".wav",
                                  AudioClip::tone(300.0f + 100 * i, 2));
}

// `lines` is raw JSON array text, and `i` picks the voice file registered by putAssets, so it has
// to be 0, 1 or 2.
std::string part(int i, const std::string& lines) {
    return R"({"lines": )" + lines + R"(, "SayClip": "audio/part)" + std::to_string(i) + R"(.wav"})";
}

const std::string kThreeParts = "[" + part(0, R"(["Welcome, traveller.", "The ferry leaves soon."])") + ", " +
                                part(1, R"(["Mind the water."])") + ", " + part(2, R"(["Safe journey."])") +
                                "]";

// An NPC at the origin facing +z, inside its trigger zone (z −7…7; the NPC's ray starts inside it,
// so it does not hit it); the player stands `playerZ` along z, outside the zone until moved in.
void loadNpc(TestWorld& w, const std::string& allText, const std::string& extra = "", float playerZ = 10) {
    // The clips are registered before the scene loads, because its components refer to them by
    // path.
    putAssets(w.world());
    w.load(R"({"objects": [
        {"name": "Subtitle", "components": [{"type": "Text"}]},
        {"name": "Npc", "components": [
            {"type": "Animation", "fields": {"clips": ["anim/npc-idle.json", "anim/npc-turn.json", "anim/npc-talk.json"]}},
            {"type": "AudioSource", "fields": {"playOnAwake": false}},
            {"type": "NpcThreeSpeak", "fields": {"rotateSpeed": 4, "Idle": "anim/npc-idle.json",
                "Rotate": "anim/npc-turn.json", "Say": "anim/npc-talk.json", "SayClipLength": 0.5,
                "GUILifeTime": 1, "Subbtitle": "Subtitle", "AllText": )" +
           allText + extra + R"(}}]},
        {"name": "Zone", "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [6, 4, 14]}},
            {"type": "NpcThreeSpeakTrigger", "fields": {"HumanNPC": "Npc"}}]},
        {"name": "Player", "tag": "Player", "position": [0, 0, )" +
           std::to_string(playerZ) + R"(], "components": [
            {"type": "BoxCollider", "fields": {"size": [1, 2, 1]}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]}]})");
    w.step();
}

NpcThreeSpeak& npc(TestWorld& w) {
    return w.component<NpcThreeSpeak>("Npc");
}

const std::string& subtitle(TestWorld& w) {
    return w.component<Text>("Subtitle").text;
}

std::string voice(TestWorld& w) {
    return w.component<AudioSource>("Npc").clip.path();
}

// The player walks into the zone (at `x` across it) and back out.
void visit(TestWorld& w, float x = 0) {
    // z 6 lies inside the zone, which ends at 7, and z 10 is clear of it even with the player's
    // half depth of 0.5. Two frames at each place let the zone register entry and exit, so a visit
    // takes about 0.08 s.
    w.object("Player").transform().setPosition({x, 0, 6});
    w.step(2);
    w.object("Player").transform().setPosition({x, 0, 10});
    w.step(2);
}

TEST(NpcThreeSpeak, SaysOnePartPerEntryInOrderAndStartsOver) {
    TestWorld w;
    loadNpc(w, kThreeParts);
    EXPECT_EQ(w.component<Text>("Subtitle").fadeAlpha(), 0) << "hidden at start";
    EXPECT_TRUE(w.component<Animation>("Npc").isPlaying("idle"));

    // The fourth text repeats the first, since after part 2 the count goes back to 0.
    const char* const texts[] = {"Welcome, traveller.\nThe ferry leaves soon.", "Mind the water.",
                                 "Safe journey.", "Welcome, traveller.\nThe ferry leaves soon."};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        visit(w);
        EXPECT_EQ(subtitle(w), texts[i]);
        EXPECT_EQ(voice(w), "audio/part" + std::to_string(i % 3) + ".wav");
        EXPECT_TRUE(npc(w).LookOnTarget) << "it faces the player: it speaks at once";
        EXPECT_TRUE(w.component<AudioSource>("Npc").isPlaying());
        EXPECT_EQ(npc(w).SpeakCount, i % 3) << "moves on only when the subtitle is done";
        // About 0.68 s after the entry the 0.5 s of speaking are over, but the subtitle with its
        // life time of 1 s is still fully visible. The next 0.9 s bring the total to about 1.58 s,
        // enough for the subtitle to fade and the count to move on.
        w.stepSeconds(0.6f);
        EXPECT_TRUE(npc(w).EndSay) << "spoken for SayClipLength, then idle";
        EXPECT_TRUE(w.component<Animation>("Npc").isPlaying("idle"));
        EXPECT_EQ(w.component<Text>("Subtitle").fadeAlpha(), 1);
        w.stepSeconds(0.9f);
        EXPECT_EQ(npc(w).SpeakCount, (i + 1) % 3);
        EXPECT_EQ(w.component<Text>("Subtitle").fadeAlpha(), 0);
    }
    EXPECT_FALSE(npc(w).finished);
}

TEST(NpcThreeSpeak, FinishedFallsSilentAfterTheLastPart) {
    TestWorld w;
    // "Finished" with a capital is the option set in the scene; `finished` is the state the NPC
    // reaches once the last part is done.
    loadNpc(w, "[" + part(0, R"(["One."])") + ", " + part(1, R"(["Two."])") + "]", R"(, "Finished": true)");
    visit(w);
    w.stepSeconds(1.6f);
    visit(w);
    EXPECT_FALSE(npc(w).finished) << "not until the last part's subtitle is done";
    w.stepSeconds(1.6f);
    EXPECT_TRUE(npc(w).finished);
    // The count returns to 0 even here, so it is the flag and not the count that keeps the NPC
    // silent.
    EXPECT_EQ(npc(w).SpeakCount, 0);
    visit(w);
    // The old text stays in the component but is fully transparent; a visit that had started part
    // 0 would have replaced it.
    EXPECT_EQ(subtitle(w), "Two.");
    EXPECT_EQ(w.component<Text>("Subtitle").fadeAlpha(), 0);
    EXPECT_TRUE(w.component<Animation>("Npc").isPlaying("idle"));
}

TEST(NpcThreeSpeak, AQuickReentryRestartsThePartAndSkipsTheNext) {
    TestWorld w;
    loadNpc(w, kThreeParts);
    visit(w);
    // After 0.3 s the first subtitle is still within its 1 s life time, so the second visit starts
    // another routine beside it. Each adds one to the count when it ends, taking it from 0 to 2
    // and passing over part 1.
    w.stepSeconds(0.3f);
    visit(w);
    EXPECT_EQ(subtitle(w), "Welcome, traveller.\nThe ferry leaves soon.");
    EXPECT_LT(w.component<AudioSource>("Npc").time(), 0.1f) << "the voice line starts again";
    w.stepSeconds(1.5f);
    EXPECT_EQ(npc(w).SpeakCount, 2) << "both subtitle routines moved the count on";
}

TEST(NpcThreeSpeak, TurnsUntilItsRaySeesThePlayerThenSpeaks) {
    TestWorld w;
    // The NPC faces +z, so a player on the negative side stands directly behind it and forces the
    // longest possible turn of 180 degrees.
    loadNpc(w, kThreeParts, "", -10);
    w.object("Player").transform().setPosition({0, 0, -6});
    w.step(2);
    EXPECT_TRUE(npc(w).StartSay);
    EXPECT_FALSE(npc(w).LookOnTarget);
    EXPECT_TRUE(w.component<Animation>("Npc").isPlaying("turn"));
    EXPECT_FALSE(w.component<AudioSource>("Npc").isPlaying());
    const float yawBefore = w.object("Npc").transform().eulerAngles().y;
    int frames = 0;
    // The limit of 200 frames ends the loop if the player is never seen; the expectation after it
    // then fails instead of the run hanging.
    while (!npc(w).LookOnTarget && frames < 200) {
        w.step();
        ++frames;
    }
    EXPECT_TRUE(npc(w).LookOnTarget);
    EXPECT_GT(frames, 5) << "a gradual turn";
    const float yaw = w.object("Npc").transform().eulerAngles().y;
    EXPECT_NE(yaw, yawBefore);
    // deltaAngle gives the shortest difference between two angles, so the direction in which the
    // NPC turned does not matter.
    EXPECT_NEAR(std::abs(deltaAngle(yaw, 180)), 0, 5) << "faces the player closely enough to see it";
    EXPECT_NEAR(w.object("Npc").transform().eulerAngles().x, 0, 1e-3f) << "turns about the vertical only";
    w.step();
    EXPECT_TRUE(w.component<AudioSource>("Npc").isPlaying());
    EXPECT_EQ(voice(w), "audio/part0.wav");
}

TEST(NpcThreeSpeak, NoPartToSayDoesNothingAndWarns) {
    struct Case {
        const char* name;
        std::string allText;
        const char* extra;
    };
    // The cases cover an index with no part behind it: an empty list, a count beyond the end and
    // one below 0. `extra` is added after AllText and therefore has to begin with a comma.
    const Case cases[] = {
        {"no parts", "[]", ""},
        {"a count past the last part", "[" + part(0, R"(["One."])") + "]", R"(, "SpeakCount": 3)"},
        {"a negative count", "[" + part(0, R"(["One."])") + "]", R"(, "SpeakCount": -1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        loadNpc(w, c.allText, c.extra);
        // Read before the visit, so the later comparison shows that a bad count is left as it was
        // and not reset or advanced.
        const int count = npc(w).SpeakCount;
        visit(w);
        EXPECT_FALSE(npc(w).StartSay);
        EXPECT_EQ(subtitle(w), "");
        EXPECT_EQ(npc(w).SpeakCount, count);
        EXPECT_EQ(w.logCount("no part"), 1);
        // The single line is the "no part" warning itself. Looking again after 1.5 s shows that
        // nothing started by the visit logs anything later.
        EXPECT_EQ(w.log().lines().size(), 1u) << "nothing fails";
        w.stepSeconds(1.5f);
        EXPECT_EQ(w.log().lines().size(), 1u);
    }
}

TEST(NpcThreeSpeakTrigger, OnlyThePlayerStartsAPart) {
    TestWorld w;
    loadNpc(w, kThreeParts);
    w.object("Player").setTag("Enemy");
    visit(w);
    EXPECT_FALSE(npc(w).StartSay);
    // The second visit in the same world is the control: with the right tag the same movement does
    // start a part, so the first result was due to the tag.
    w.object("Player").setTag("Player");
    visit(w);
    EXPECT_TRUE(npc(w).StartSay);
}

}  // namespace
}  // namespace wf
