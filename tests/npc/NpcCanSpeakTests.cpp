/*
 * Puts an NPC, its trigger and a player into a village world and follows one conversation from
 * entry to silence. Entering the trigger sets StartSay and the NPC turns; once its ray meets the
 * player, LookOnTarget is set and voice, animation and text box follow, until EndSay closes the
 * conversation. SpeakerScene builds that level, and the tests read the outcome from the
 * component's flags, the log, the recorded sounds and the UI draw list.
 */
#include "engine/anim/Animation.h"
#include "engine/ui/UiModule.h"
#include "npc/NpcCanSpeak.h"
#include "npc/NpcCanSpeakTrigger.h"
#include "tests/quest/VillageTestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using village::playerObject;
using village::triggerObject;
using village::VillageTestWorld;

// The trigger is centred on (1.5, 1, 0) with size (9, 3, 4), so it covers x -3 to 6 and z -2 to 2.
// A z of -10 is well outside it.
const Vec3 kOutside{5, 1, -10};
const Vec3 kBeside{5, 1, 0};  // inside the trigger, 90° to the NPC's right

struct SpeakerScene : VillageTestWorld {
    explicit SpeakerScene(const std::string& fields = "", const std::vector<std::string>& more = {},
                          WorldOptions o = TestWorld::defaultOptions())
        : VillageTestWorld(o) {
        // `fields` is appended behind the NPC's own JSON members and therefore must be a bare list
        // of members without braces. `more` takes complete objects, which are added after the
        // standard three.
        std::vector<std::string> objects = {
            playerObject(kOutside),
            R"({"name": "Elder", "components": [
                {"type": "Animation", "fields": {"clips": ["anim/idle.json", "anim/rotate.json", "anim/say.json"]}},
                {"type": "AudioSource", "fields": {"playOnAwake": false}},
                {"type": "NpcCanSpeak", "fields": {"rotateSpeed": 5, "Idle": "anim/idle.json",
                    "Rotate": "anim/rotate.json", "Say": "anim/say.json", "SayClip": "audio/voice-b.wav",
                    "backgroundStyle": {"normal": {"backgroundColor": [0, 0, 0, 0.6]}},
                    "text": ["Welcome, traveller.", "The mill is north."])" +
                (fields.empty() ? "" : ", " + fields) + "}}]}",
            // Around the NPC: its ray starts inside the volume, so it does not stop there.
            triggerObject("Elder Trigger", {1.5f, 1, 0},
                          R"({"type": "NpcCanSpeakTrigger", "fields": {"HumanNPC": "Elder"}})", {9, 3, 4})};
        objects.insert(objects.end(), more.begin(), more.end());
        load(objects);
        w().step();
    }
    NpcCanSpeak& npc() { return w().component<NpcCanSpeak>("Elder"); }
    Animation& animation() { return w().component<Animation>("Elder"); }
    // Draw commands carry their origin as kind and object name, for example "GUI.Box:Elder", so
    // other objects' drawing is left out.
    std::vector<DrawCommand> drawn(const char* kind) {
        std::vector<DrawCommand> out;
        for (const DrawCommand& c : uiOf(world()).drawList().commands)
            if (c.source == std::string(kind) + ":Elder") out.push_back(c);
        return out;
    }
    /// Steps until the NPC has seen the player, at most `frames` frames; the frames it took.
    int stepUntilSeen(int frames) {
        // Counting starts at 1 because the first look comes after a step; -1 means the player was
        // not seen within the limit.
        for (int i = 1; i <= frames; ++i) {
            w().step();
            if (npc().LookOnTarget) return i;
        }
        return -1;
    }
};

TEST(NpcCanSpeak, TurnsUntilItSeesThePlayerThenSpeaksForTheIdleClipsLength) {
    SpeakerScene s(R"("GUILifeTime": 0.5)");
    s.w().step(5);
    EXPECT_FALSE(s.npc().StartSay);
    EXPECT_TRUE(s.animation().isPlaying("Idle"));

    s.movePlayer(kBeside);
    // No step is needed here, because movePlayer runs frames itself and the trigger has already
    // reacted.
    EXPECT_TRUE(s.npc().StartSay);
    EXPECT_TRUE(s.w().component<NpcCanSpeakTrigger>("Elder Trigger").HisSay);
    EXPECT_TRUE(s.animation().isPlaying("Rotate"));
    const int frames = s.stepUntilSeen(100);
    ASSERT_GT(frames, 1) << "it takes a few turning steps";
    EXPECT_EQ(s.w().logCount("HitPlayer"), 1);
    // The player has some width, so the ray can meet it before the turn is complete; hence the
    // tolerance of 10 degrees around 90.
    EXPECT_NEAR(s.w().object("Elder").transform().eulerAngles().y, 90, 10);
    EXPECT_EQ(s.sounds, std::vector<std::string>{"audio/voice-b.wav"});

    s.w().step();
    EXPECT_TRUE(s.animation().isPlaying("Say"));
    EXPECT_EQ(s.drawn("GUI.Label").size(), 2u);
    // The box stays its half second from the first sighting; the ray keeps finding the player.
    s.w().stepSeconds(0.38f);
    EXPECT_EQ(s.drawn("GUI.Box").size(), 1u);
    // Counted from the sighting, the steps reach 0.40 s with the box still drawn, 0.50 s with it
    // gone, 0.90 s with the NPC still speaking and 1.05 s with it done. The checks thus sit on
    // either side of the 0.5 s life time and the 1 s idle clip.
    s.w().stepSeconds(0.1f);
    EXPECT_TRUE(s.drawn("GUI.Box").empty());
    EXPECT_GT(s.w().logCount("HitPlayer"), 20);
    // Speaking lasts the idle clip's second, not the two-second voice's; the voice plays once.
    s.w().stepSeconds(0.4f);
    EXPECT_FALSE(s.npc().EndSay);
    s.w().stepSeconds(0.15f);
    EXPECT_TRUE(s.npc().EndSay);
    EXPECT_FALSE(s.npc().LookOnTarget);
    s.w().step();
    EXPECT_TRUE(s.animation().isPlaying("Idle"));
    EXPECT_EQ(s.sounds.size(), 1u);

    // Once per level: another visit to the trigger starts nothing.
    const int hits = s.w().logCount("Hit");
    // If the number of "Hit" lines does not grow during the second visit, the NPC is no longer
    // looking for the player at all.
    s.movePlayer(kOutside);
    s.movePlayer(kBeside, 30);
    EXPECT_EQ(s.w().logCount("Hit"), hits);
    EXPECT_TRUE(s.drawn("GUI.Box").empty());
    EXPECT_TRUE(s.animation().isPlaying("Idle"));
}

TEST(NpcCanSpeak, TheBoxHugsTheBottomAndTheLinesStartHalfwayDown) {
    struct Case {
        const char* name;
        int width, height, baseFontSize;
        int fontSize;
        float firstLine;
    };
    // Half of 1081 is 540.5 and the expected line position is 541, so the halfway point is rounded
    // to a whole pixel. The font size is the same at both heights.
    const Case cases[] = {
        {"1280 x 720", 1280, 720, 23, 55, 360},
        {"odd height", 1280, 1081, 23, 55, 541},
        {"BaseFontSize 0 is the GUI's default size", 1280, 720, 0, Gui::kDefaultFontSize, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorldOptions o = TestWorld::defaultOptions();
        o.screenWidth = c.width;
        o.screenHeight = c.height;
        SpeakerScene s(R"("GUILifeTime": 5, "BaseFontSize": )" + std::to_string(c.baseFontSize), {}, o);
        s.movePlayer(kBeside);
        ASSERT_GT(s.stepUntilSeen(100), 0);
        s.w().step();
        const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        const std::vector<DrawCommand> box = s.drawn("GUI.Box");
        ASSERT_EQ(box.size(), 1u);
        // The box is 200 high and starts 250 above the lower edge, which leaves a margin of 50
        // below it. At 1280 pixels it is 780 wide.
        EXPECT_EQ(box[0].rect, (Rect{255, h - 250, w - 500, 200}));
        const std::vector<DrawCommand> lines = s.drawn("GUI.Label");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, "Welcome, traveller.");
        EXPECT_EQ(lines[0].rect, (Rect{128, c.firstLine, w - 256, 25}));
        // The lines are 25 high and 35 apart, leaving a gap of 10 between them.
        EXPECT_EQ(lines[1].rect.y, c.firstLine + 35);
        EXPECT_EQ(lines[1].fontSize, c.fontSize);
    }
}

TEST(NpcCanSpeak, WithoutALifeTimeOrTextTheBoxShowsLittleOrNothing) {
    SpeakerScene never;  // GUILifeTime 0, the default
    never.movePlayer(kBeside);
    ASSERT_GT(never.stepUntilSeen(100), 0);
    // The check comes before the step, so the frame of the sighting itself is covered too.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(never.drawn("GUI.Box").empty());
        never.w().step();
    }

    // The extra members follow the default ones, so this second "text" key replaces the two
    // standard lines. The box is still drawn, just without labels.
    SpeakerScene empty(R"("GUILifeTime": 5, "text": [])");
    empty.movePlayer(kBeside);
    ASSERT_GT(empty.stepUntilSeen(100), 0);
    empty.w().step();
    EXPECT_EQ(empty.drawn("GUI.Box").size(), 1u);
    EXPECT_TRUE(empty.drawn("GUI.Label").empty());
}

TEST(NpcCanSpeak, AWallBetweenKeepsItTurningAndSilent) {
    // The wall fills x 2.25 to 2.75, between the NPC at the origin and the player at x 5, and is
    // wide and high enough to block the ray. The ray therefore logs "Hit" but never "HitPlayer".
    SpeakerScene s(
        R"("GUILifeTime": 5)",
        {R"({"name": "Wall", "position": [2.5, 1, 0], "scale": [0.5, 4, 4], "components": [{"type": "BoxCollider"}]})"});
    s.movePlayer(kBeside);
    // 150 frames is half as many again as the 100 allowed where the view is open, so a slow turn
    // cannot explain a miss.
    EXPECT_EQ(s.stepUntilSeen(150), -1);
    EXPECT_TRUE(s.w().logged("Hit"));
    EXPECT_FALSE(s.w().logged("HitPlayer"));
    EXPECT_TRUE(s.animation().isPlaying("Rotate"));
    EXPECT_TRUE(s.sounds.empty());
    EXPECT_TRUE(s.drawn("GUI.Box").empty());
}

}  // namespace
}  // namespace wf
