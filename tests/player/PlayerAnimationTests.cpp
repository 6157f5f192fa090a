/*
 * Checks which clip PlayerAnimation picks from the axes, the ground contact and the InWater flag,
 * and what it switches on the motor and the attacks along the way. The clips are made in code and
 * stored before the scene that refers to them is loaded. KeyboardLevel then runs one frame so the
 * components have started. Tests set input or flags, step long enough for a cross-fade, and read
 * the result through leading(). A frame is 0.02 s throughout.
 */
#include "player/PlayerAnimation.h"

#include "combat/AttackTrigger.h"
#include "engine/anim/Animation.h"
#include "engine/input/InputModule.h"
#include "player/CharacterMotor.h"
#include "player/FPSInputController.h"
#include "tests/support/OnFootPlayer.h"
#include "tests/support/SceneText.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace test;

// Each name serves three times: as the asset's file name, as an entry in the Animation's clip list
// and as the PlayerAnimation field that takes the clip. A new entry therefore has to match a field
// name.
const char* const kClips[] = {"idle", "run",  "right",    "left",        "back",
                              "jump", "hurt", "swimming", "swimmingIdle"};

// Every clip nods the model child, so none of them moves the controller's own object.
void putClips(World& world) {
    for (const char* name : kClips)
        world.assets().put<AnimationClip>(
            std::string("anim/") + name + ".json",
            AnimationClip::parse(R"({"name": ")" + std::string(name) + R"(", "length": 1, "wrapMode": "Loop",
                "tracks": [{"path": "Model", "rotation": [[0, [0, 0, 0]], [1, [10, 0, 0]]]}]})",
                                 name));
}

std::string clipList() {
    std::string out;
    for (const char* name : kClips)
        out += std::string(out.empty() ? "" : ", ") + "\"anim/" + name + ".json\"";
    return out;
}

// The keyboard player standing at `y` above flat ground, with its camera. `animationFields`
// adds fields to PlayerAnimation.
std::string keyboardLevel(float y = 1.0f, const std::string& animationFields = "") {
    // Each entry begins with a comma because the list follows the "player" field.
    // `animationFields` comes after it and must begin with a comma as well.
    std::string clipFields;
    for (const char* name : kClips)
        clipFields += std::string(", \"") + name + "\": \"anim/" + name + ".json\"";
    // The scene has no KeyboardDrive to probe the ground, so `grounded` is given here and the
    // water tests set InWater by hand. "player" is null so that the component has to find it.
    return scene({ground(),
                  R"({"name": "Player", "position": [0, )" + std::to_string(y) + R"(, 0], "components": [
                       {"type": "CharacterController"}, {"type": "CharacterMotor"},
                       {"type": "FPSInputController", "fields": {"grounded": true}},
                       {"type": "Animation", "fields": {"clips": [)" +
                      clipList() + R"(]}},
                       {"type": "PlayerAnimation", "fields": {"player": null)" +
                      clipFields + animationFields + R"(}},
                       {"type": "AttackTrigger", "fields": {"attackPoint": "Player/AttackPoint"}}],
                     "children": [{"name": "Model"}, {"name": "AttackPoint", "position": [0, 1, 0.5]}]})",
                  R"({"name": "Main Camera", "tag": "MainCamera", "position": [0, 3, -5],
                     "components": [{"type": "ARPGcamera"}]})"});
}

struct KeyboardLevel {
    explicit KeyboardLevel(float y = 1.0f, const std::string& animationFields = "") {
        putClips(w.world());
        w.load(keyboardLevel(y, animationFields));
        w.step();
    }
    TestWorld w;
    Animation& animation() { return w.component<Animation>("Player"); }
    FPSInputController& drive() { return w.component<FPSInputController>("Player"); }
    CharacterMotor& motor() { return w.component<CharacterMotor>("Player"); }
    AttackTrigger& attacks() { return w.component<AttackTrigger>("Player"); }
    void axes(float h, float v) {
        inputOf(w.world()).setAxisOverride("Horizontal", h);
        inputOf(w.world()).setAxisOverride("Vertical", v);
    }
    // The clip fading in or at full weight: the one cross-faded to last.
    std::string leading() {
        // Picks the enabled state with the greatest weight; on a tie the earlier one stays, and
        // with none enabled the name is empty. Early in a fade the outgoing clip can still weigh
        // more, so tests that change clips step 20 frames, 0.4 s against a fade of 0.3 s.
        const AnimationState* best = nullptr;
        for (const AnimationState* s : animation().states())
            if (s->enabled() && (!best || s->weight() > best->weight())) best = s;
        return best ? best->name() : "";
    }
};

TEST(PlayerAnimation, StartSetsClipSpeedsAndHoldsTheJumpClip) {
    KeyboardLevel level(1.0f, R"(, "runMaxAnimationSpeed": 1.5, "backMaxAnimationSpeed": 0.5)");
    const PlayerAnimation& selector = level.w.component<PlayerAnimation>("Player");
    // Both references were left unset by the scene and must now point at the player's own object.
    EXPECT_EQ(selector.player.get(), &level.w.object("Player"));
    EXPECT_EQ(selector.mainModel.get(), &level.w.object("Player"));
    // The run speed covers the sideways clips too, while back has its own and idle keeps 1.
    for (const char* name : {"run", "right", "left"})
        EXPECT_FLOAT_EQ(level.animation().state(name)->speed(), 1.5f);
    EXPECT_FLOAT_EQ(level.animation().state("back")->speed(), 0.5f);
    EXPECT_FLOAT_EQ(level.animation().state("idle")->speed(), 1.0f);
    // The clip itself says Loop; the start overrides this so that a long fall holds the last pose
    // instead of jumping again.
    EXPECT_EQ(level.animation().state("jump")->wrapMode(), WrapMode::ClampForever);
}

TEST(PlayerAnimation, ClipFollowsTheAxesOnLandWithSidewaysFirst) {
    struct Case {
        float h, v;
        const char* clip;
    };
    // The dead zone includes 0.02 and ends before 0.03, in both directions. When both axes are
    // pressed, sideways wins: (0.5, 0.5) plays right, not run.
    const Case cases[] = {
        {0.5f, 0.5f, "right"}, {-0.5f, 0.5f, "left"},  {0, 1, "run"},
        {0, -1, "back"},       {0.02f, 0.02f, "idle"}, {-0.02f, -0.02f, "idle"},
        {0.03f, 0, "right"},   {0, -0.03f, "back"},    {0, 0, "idle"},
    };
    KeyboardLevel level;
    level.w.step(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.v);
        level.axes(c.h, c.v);
        level.w.step(20);
        EXPECT_EQ(level.leading(), c.clip);
        EXPECT_TRUE(level.animation().isPlaying(c.clip));
    }
}

TEST(PlayerAnimation, CrossFadesOverTheDefaultFadeAndKeepsAPlayingClipGoing) {
    KeyboardLevel level;
    level.w.step(30);
    ASSERT_EQ(level.leading(), "idle");
    level.axes(0, 1);
    level.w.step(8);  // 0.16 s of the 0.3 s fade
    // 0.16 / 0.3 puts run at about 0.53 and idle at about 0.47; the wide bounds allow for a frame
    // more or less.
    const float run = level.animation().state("run")->weight();
    const float idle = level.animation().state("idle")->weight();
    EXPECT_GT(run, 0.3f);
    EXPECT_LT(run, 0.7f);
    EXPECT_GT(idle, 0.3f);
    EXPECT_LT(idle, 0.7f);
    level.w.step(20);
    // 28 frames are 0.56 s, well past the fade, so the old clip must have stopped, not just faded
    // to nothing.
    EXPECT_FLOAT_EQ(level.animation().state("run")->weight(), 1.0f);
    EXPECT_FALSE(level.animation().isPlaying("idle"));
    // Choosing the running clip again every frame does not restart it.
    const float before = level.animation().state("run")->time();
    level.w.step(10);
    // Ten frames add 0.2 s. Run has played for about 0.56 s by then, so it stays short of its 1 s
    // length and looping cannot disturb the sum.
    EXPECT_NEAR(level.animation().state("run")->time(), before + 0.2f, 1e-4f);
}

TEST(PlayerAnimation, InTheAirPlaysJumpUntilTheControllerTouchesGroundAgain) {
    // The player stands with its origin about 1 above the ground, so this start leaves roughly 3
    // units to fall.
    KeyboardLevel level(4.0f);
    level.axes(0, 1);  // input does not matter in the air
    level.w.step(5);
    EXPECT_EQ(level.leading(), "jump");
    level.w.step(60);
    // The forward axis is still held, so landing leads straight to run and not to idle.
    EXPECT_EQ(level.leading(), "run");
}

TEST(PlayerAnimation, InWaterSwimsWithoutJumpingOrAttacksAndLandSwitchesThemBack) {
    KeyboardLevel level;
    level.w.step(20);
    level.drive().InWater = true;
    level.axes(0, 1);
    level.w.step(20);
    EXPECT_EQ(level.leading(), "swimming");
    EXPECT_FALSE(level.motor().jumping.enabled);
    EXPECT_FALSE(level.attacks().enabled());
    // 0.02 is inside the same dead zone as on land, so this counts as no input.
    level.axes(0.02f, 0);
    level.w.step(20);
    EXPECT_EQ(level.leading(), "swimmingIdle");

    level.drive().InWater = false;
    // One frame is enough here: the switches change at once, unlike the clip, which has to fade.
    level.w.step();
    EXPECT_TRUE(level.motor().jumping.enabled);
    EXPECT_TRUE(level.attacks().enabled());
}

TEST(PlayerAnimation, AfloatWithoutGroundTheClipStaysAndJumpingAndAttacksStayOff) {
    KeyboardLevel level;
    level.w.step(20);
    level.axes(0, 1);
    level.w.step(20);
    ASSERT_EQ(level.leading(), "run");
    // Lifted off the ground while in water: nothing below within the controller's reach.
    level.drive().InWater = true;
    level.w.object("Player").transform().setPosition({0, 6, 0});
    // 0.2 s of falling from y = 6 does not bring the ground back within reach. The clip choice is
    // held meanwhile, but jumping and attacks follow the water flag alone.
    level.w.step(10);
    EXPECT_EQ(level.leading(), "run");
    EXPECT_FALSE(level.motor().jumping.enabled);
    EXPECT_FALSE(level.attacks().enabled());
}

}  // namespace
}  // namespace wf
