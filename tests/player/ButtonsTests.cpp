/*
 * Tests the control buttons in a running world: the jump tap with its one-second lock, the exit to
 * the menu scene and the desktop keys that stand in for taps. Most tests write level, template and
 * game files to a temporary folder, since scenes are loaded by index from game.json. Operations
 * are called by name or triggered through simulated keys. Results are read from the component's
 * fields, the player's motor, the spawned sound objects and a message recorder.
 */
#include "player/Buttons.h"

#include "engine/input/InputModule.h"
#include "tests/support/OnFootPlayer.h"
#include "tests/support/Recorders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace test;

struct ButtonsScene {
    // Members are destroyed in reverse order, so the world goes before the folder that its content
    // root points to. Keep `content` declared first.
    TempFolder content;
    std::unique_ptr<TestWorld> w;

    ButtonsScene() {
        content.write("templates/jump_sound.json", R"({"name": "JumpSound"})");
        const std::string level =
            scene({ground(), player({3, 1.2f, -2}),
                   R"({"name": "Controls", "components": [{"type": "Buttons", "fields": {
                                             "motor": "Player", "player": "Player",
                                             "JumpAudio": "templates/jump_sound.json"}}]})"});
        content.write("scenes/menu.json", scene({R"({"name": "Menu"})"}));
        content.write("scenes/level.json", level);
        content.write("game.json", R"({"title": "t", "scenes": ["scenes/menu.json", "scenes/level.json"]})");
        WorldOptions options = TestWorld::defaultOptions();
        options.contentRoot = content.path().string();
        w = std::make_unique<TestWorld>(options);
        // Index 1 is the level. The menu has to stay at index 0 in game.json, because the exit
        // test expects to arrive there.
        w->loadGame("game.json", 1);
    }
    Buttons& buttons() { return w->component<Buttons>("Controls"); }
    CharacterMotor& motor() { return w->component<CharacterMotor>("Player"); }
    // An accepted tap creates one object from the JumpSound template, so counting objects by that
    // name counts the accepted taps.
    int jumpSounds() {
        int n = 0;
        for (GameObject* o : (*w)->objects()) n += o->name() == "JumpSound";
        return n;
    }
    void press() { (*w)->callOperation(buttons(), "JumpButton"); }
};

TEST(Buttons, TheJumpButtonIsAcceptedAtMostOnceASecond) {
    ButtonsScene s;
    s.w->step(30);
    s.press();
    EXPECT_TRUE(s.buttons().jump);
    EXPECT_TRUE(s.motor().inputJump);
    ASSERT_EQ(s.jumpSounds(), 1);
    EXPECT_TRUE(approxEqual(s.w->object("JumpSound").transform().position(),
                            s.w->object("Player").transform().position()));

    s.w->step(25);  // 0.5 s later: ignored, sound included
    // Cleared by hand, so that a true value after the next press could only come from that press.
    s.motor().inputJump = false;
    s.press();
    EXPECT_FALSE(s.motor().inputJump);
    EXPECT_EQ(s.jumpSounds(), 1);

    s.w->step(30);  // 1.1 s after the first tap: accepted again
    // `jump` stays true while the lock runs. Once the second has passed, both the flag and its
    // timer are back at their start values and the next tap counts.
    EXPECT_FALSE(s.buttons().jump);
    EXPECT_FLOAT_EQ(s.buttons().timeoutjump, 0);
    s.press();
    EXPECT_TRUE(s.motor().inputJump);
    EXPECT_EQ(s.jumpSounds(), 2);
}

TEST(Buttons, TheExitButtonLoadsTheMainMenu) {
    ButtonsScene s;
    ASSERT_EQ((*s.w)->sceneIndex(), 1);
    (*s.w)->callOperation(s.buttons(), "ExitButton");
    s.w->step();
    EXPECT_EQ((*s.w)->sceneIndex(), 0);
    // Only menu.json contains this object, so finding it shows that the scene's content was loaded
    // and not just its index changed.
    EXPECT_NO_THROW(s.w->object("Menu"));
}

TEST(Buttons, WithoutAMotorTheTapIsSpentAndReported) {
    TestWorld w;
    w.load(scene({R"({"name": "Controls", "components": [{"type": "Buttons"}]})"}));
    auto& buttons = w.component<Buttons>("Controls");
    w->callOperation(buttons, "JumpButton");
    // The flag is set before the motor is needed, so the tap uses up the lock even though the
    // missing reference is reported and no jump follows.
    EXPECT_TRUE(buttons.jump);
    EXPECT_TRUE(w.logged("field 'motor' is not set"));
}

// What the attack button calls in the keyboard test.
const MessageRecorderType kAttackTarget("AttackTarget", {"Attack"});

TEST(Buttons, OnADesktopSpaceJumpsAndTheAttackKeyPressesTheAttackButton) {
    TempFolder content;
    content.write("templates/jump_sound.json", R"({"name": "JumpSound"})");
    content.write("scenes/level.json",
                  scene({ground(), player({3, 1.2f, -2}),
                         R"({"name": "Target", "components": [{"type": "AttackTarget"}]})",
                         R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                               {"name": "Attack Button", "id": "attack", "components": [
                                 {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}}, {"type": "Image"},
                                 {"type": "Button", "fields": {"onClick": [
                                   {"target": "Target", "component": "AttackTarget", "operation": "Attack"}]}}]}]})",
                         R"({"name": "Controls", "components": [{"type": "Buttons", "fields": {
                               "motor": "Player", "player": "Player", "JumpAudio": "templates/jump_sound.json",
                               "attackButton": "attack"}}]})"}));
    // There is a single scene here, so the level has index 0, unlike in ButtonsScene.
    content.write("game.json", R"({"title": "t", "scenes": ["scenes/level.json"]})");
    WorldOptions options = TestWorld::defaultOptions();
    options.contentRoot = content.path().string();
    TestWorld w(options);
    w.loadGame("game.json", 0);
    w.step(30);
    Input& input = inputOf(w.world());
    auto& buttons = w.component<Buttons>("Controls");
    auto& target = w.component<MessageRecorder>("Target");

    input.setKey(Buttons::kJumpKey, true);
    w.step();
    EXPECT_TRUE(buttons.jump);
    EXPECT_TRUE(w.component<CharacterMotor>("Player").inputJump);
    // The key is held for 11 frames in all, about 0.2 s, and a single sound object shows that the
    // jump was not repeated.
    w.step(10);  // held down: one jump, as one tap is
    input.setKey(Buttons::kJumpKey, false);
    int sounds = 0;
    for (GameObject* o : w->objects()) sounds += o->name() == "JumpSound";
    EXPECT_EQ(sounds, 1);

    input.setKey(Buttons::kAttackKey, true);
    w.step();
    EXPECT_EQ(target.count("Attack"), 1);
    w.step(5);
    EXPECT_EQ(target.count("Attack"), 1) << "one press, one attack";
    // The key must be seen up for a frame before it can count as pressed again, which is why a
    // step separates the release from the second press.
    input.setKey(Buttons::kAttackKey, false);
    w.step();
    input.setKey(Buttons::kAttackKey, true);
    w.step();
    EXPECT_EQ(target.count("Attack"), 2);
}

}  // namespace
}  // namespace wf
