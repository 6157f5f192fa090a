/*
 * Plays whole visits to a talking NPC and checks their stages in order: the player enters the
 * trigger box, the model turns, and once it faces them LookOnTarget becomes 2, the window opens,
 * the listed controls are hidden and a voice line plays. TalkerScene builds the world, and the
 * tests then advance it frame by frame, because turning, animation changes and joystick messages
 * take effect over frames. The player carries a message recorder, so a test can read what the
 * joystick last sent.
 */
#include "engine/anim/Animation.h"
#include "engine/controls/DragJoystick.h"
#include "npc/TalkerNpc.h"
#include "tests/quest/VillageTestWorld.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using village::playerObject;
using village::triggerObject;
using village::VillageTestWorld;

// Keeps the floats the joystick sends to its player in order of arrival. Tests read them from the
// back: the last entry is X and the one before it is Y.
const test::MessageRecorderType kWalker("TestWalker", {"SetYJoystickVale:float", "SetXJoystickVale:float"});

// The trigger box is 8 deep and centred on the origin, so it ends at z = -4: this point is far
// outside, while z = -3 below is inside.
const Vec3 kTalkerOutside{0, 1, -20};
// Inside the volume, behind the NPC, which faces +z. The facing test counts height too, so the
// model's origin is at the height of the player's.
const Vec3 kTalkerBehind{0, 1, -3};

struct TalkerScene : VillageTestWorld {
    // `fields` is bare JSON members without a leading comma, appended after the defaults. A key
    // given again, such as an empty sayClip, therefore comes later in the text than the default
    // and has to win over it.
    explicit TalkerScene(const std::string& fields = "") {
        load({playerObject(kTalkerOutside, R"({"type": "TestWalker"})"),
              R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                  {"name": "Welcome"},
                  {"name": "Controls", "children": [
                    {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                                     {"type": "DragJoystick", "fields": {"player": "Player"}}]}]},
                  {"name": "Jump Button", "components": [{"type": "Image"}, {"type": "Button"}]}]})",
              R"({"name": "Talker", "components": [{"type": "TalkerNpc", "fields": {"Npc": "Talker/Model",
                    "Idle": "anim/idle.json", "Rotate": "anim/rotate.json", "Say": "anim/say.json", "rotateSpeed": 5,
                    "sayClip": ["audio/voice-a.wav", "audio/voice-b.wav"], "WelcomeWindow": "Canvas/Welcome",
                    "DisableUIElements": ["Canvas/Controls", "Canvas/Jump Button"])" +
                  (fields.empty() ? "" : ", " + fields) + R"(}},
                  {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [8, 3, 8]}}],
                "children": [{"name": "Model", "position": [0, 1, 0], "components": [
                  {"type": "Animation", "fields": {"clips": ["anim/idle.json", "anim/rotate.json", "anim/say.json"]}},
                  {"type": "AudioSource", "fields": {"playOnAwake": false}}]}]})"});
        // The scene text does not mark the welcome window inactive, yet tests expect it hidden and
        // the idle clip playing as soon as the scene exists, so one frame runs here.
        w().step();
    }
    TalkerNpc& npc() { return w().component<TalkerNpc>("Talker"); }
    Animation& animation() { return w().component<Animation>("Model"); }
    test::MessageRecorder& walker() { return w().component<test::MessageRecorder>("Player"); }
    // True only with both controls visible; a false result says that at least one is hidden, not
    // which.
    bool controlsShown() { return active("Controls") && active("Jump Button"); }
    /// Steps until the window opens, at most `frames` frames; the frames it took, or −1.
    int stepUntilGreeted(int frames) {
        for (int i = 1; i <= frames; ++i) {
            w().step();
            // Checked after the step, so the result includes the frame in which the greeting came.
            // Frames already spent in movePlayer are not counted.
            if (npc().LookOnTarget == 2) return i;
        }
        return -1;
    }
};

TEST(TalkerNpc, TurnsToThePlayerInItsVolumeThenGreetsAndOpensItsWindowWithTheControlsHidden) {
    TalkerScene s;
    EXPECT_FALSE(s.active("Welcome"));
    EXPECT_TRUE(s.animation().isPlaying("Idle"));
    s.w().step(5);
    EXPECT_EQ(s.npc().LookOnTarget, 0) << "nothing happens while the player is outside";

    s.movePlayer(kTalkerBehind);
    EXPECT_TRUE(s.npc().active);
    EXPECT_TRUE(s.animation().isPlaying("Rotate"));
    // The player is walking when the greeting comes.
    s.w().component<DragJoystick>("Stick").offsetY = 80;
    // The joystick sends its offset during the frame, Y = 80 and then X = 0, which puts the 80
    // second from the end.
    s.w().step();
    ASSERT_FLOAT_EQ(s.walker().floats().back().second, 0) << "X comes last";
    ASSERT_FLOAT_EQ(s.walker().floats().rbegin()[1].second, 80);

    const int frames = s.stepUntilGreeted(100);
    // The model starts facing +z with the player behind it, a half turn. More than 5 frames shows
    // that it turns gradually and does not snap round.
    ASSERT_GT(frames, 5);
    const Transform& model = s.w().object("Model").transform();
    EXPECT_LT(angleBetween(model.forward(), kTalkerBehind - model.position()), 10);
    EXPECT_NEAR(model.forward().y, 0, 1e-5f) << "it turns about the vertical axis only";
    EXPECT_TRUE(s.active("Welcome"));
    EXPECT_FALSE(s.active("Controls"));
    EXPECT_FALSE(s.active("Jump Button"));
    // The hidden joystick sent zeros at once: the player stops.
    EXPECT_EQ(s.w().component<DragJoystick>("Stick").offsetY, 0);
    // No frame has run since the greeting, so this zero was sent while the controls were being
    // hidden. Without it the walker would keep the 80 it received last.
    EXPECT_FLOAT_EQ(s.walker().floats().rbegin()[1].second, 0);
    ASSERT_EQ(s.sounds.size(), 1u);
    // Either clip may be picked, so the test accepts both but insists on exactly one sound.
    EXPECT_TRUE(s.sounds[0] == "audio/voice-a.wav" || s.sounds[0] == "audio/voice-b.wav") << s.sounds[0];

    // The talking animation starts one frame after the window opens, not in the greeting frame
    // itself.
    s.w().step();
    EXPECT_TRUE(s.animation().isPlaying("Say"));
    s.w().stepSeconds(0.55f);  // the talking clip's length, then idle again
    EXPECT_TRUE(s.animation().isPlaying("Idle"));

    // Leaving does not close the window; only its controls do.
    s.movePlayer(kTalkerOutside);
    EXPECT_FALSE(s.npc().active);
    EXPECT_TRUE(s.active("Welcome"));
}

TEST(TalkerNpc, ClosingReopensForAPlayerStillThereSilentlyAndDialogEndOnlyGivesTheControlsBack) {
    TalkerScene s;
    s.movePlayer(kTalkerBehind);
    ASSERT_GT(s.stepUntilGreeted(100), 0);

    // DialogEnd leaves LookOnTarget at 2, so the frames that follow do not greet again and hide
    // the controls a second time.
    s.npc().DialogEnd();
    EXPECT_TRUE(s.controlsShown());
    EXPECT_TRUE(s.active("Welcome"));
    s.w().step(3);
    EXPECT_EQ(s.npc().LookOnTarget, 2);

    s.npc().DisableWindows();
    EXPECT_FALSE(s.active("Welcome"));
    EXPECT_TRUE(s.controlsShown());
    EXPECT_EQ(s.npc().LookOnTarget, 0);
    // One frame is enough here: DisableWindows put LookOnTarget back to 0, but the model has kept
    // its direction and needs no new turn.
    s.w().step();
    EXPECT_TRUE(s.active("Welcome")) << "still facing the player: the window opens again";
    EXPECT_FALSE(s.controlsShown());
    EXPECT_EQ(s.sounds.size(), 1u) << "without a voice line";
}

TEST(TalkerNpc, WithOnceItNeverGreetsAgain) {
    TalkerScene s(R"("Once": true)");
    s.movePlayer(kTalkerBehind);
    ASSERT_GT(s.stepUntilGreeted(100), 0);
    s.npc().DisableWindows();
    // With Once set, closing leaves LookOnTarget at 2 instead of 0, and that is what keeps a later
    // visit from starting over.
    EXPECT_EQ(s.npc().LookOnTarget, 2);
    s.movePlayer(kTalkerOutside);
    s.movePlayer(kTalkerBehind, 60);
    EXPECT_FALSE(s.active("Welcome"));
    EXPECT_TRUE(s.controlsShown());
}

TEST(TalkerNpc, WithoutVoiceLinesTheGreetingGoesOnSilently) {
    TalkerScene s(R"("sayClip": [])");
    s.movePlayer(kTalkerBehind);
    ASSERT_GT(s.stepUntilGreeted(100), 0);
    EXPECT_TRUE(s.active("Welcome"));
    // With no clip to play, startAU stays false, yet the window and the talking animation must not
    // wait for it.
    EXPECT_FALSE(s.npc().startAU);
    EXPECT_TRUE(s.sounds.empty());
    s.w().step();
    EXPECT_TRUE(s.animation().isPlaying("Say"));
}

}  // namespace
}  // namespace wf
