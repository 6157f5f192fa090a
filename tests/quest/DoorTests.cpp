/*
 * Moves a player or a tagged cart in and out of door volumes and reads the outcome from the
 * leaves' animation, the doors' fields and the number of sound objects created. The scene structs
 * build a level from JSON strings and step once, so that the components have started before a test
 * acts. Keys either raise a count on their own door or, for DoorKey, set a flag on a prompt that
 * both doors share. Doors respond to the player crossing the edge of the volume, so a second visit
 * needs a move to kAway first. A picked up key is looked for one step later, when its removal has
 * taken effect.
 */
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "quest/Door.h"
#include "quest/Door2.h"
#include "quest/Door5.h"
#include "quest/DoorKey.h"
#include "quest/DoorKeyUI.h"
#include "quest/KeySkill.h"
#include "tests/quest/VillageTestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using village::playerObject;
using village::triggerObject;
using village::VillageTestWorld;

const char* const kEffect = "templates/effect.json";
// Clear of the doors at z 5 and the keys at z 0, so moving here makes the player leave whichever
// volume it was in.
const Vec3 kAway{0, 1, -20};

// components is the inside of a JSON list, without its brackets, so a caller can pass one
// component or several separated by commas.
std::string leaf(const char* name, float x, const char* components) {
    return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) +
           R"(, 1, 5], "components": [)" + components + "]}";
}

// doorFields holds further JSON members for the Door, without a leading comma; the constructor
// adds the comma unless the string is empty, as a trailing one would not be valid JSON. The key
// stands at x 10, outside the door's volume, so fetching it and entering are separate moves.
struct DoorScene : VillageTestWorld {
    explicit DoorScene(const std::string& doorFields) {
        const char* animator = R"({"type": "Animator", "fields": {"controller": "anim/door.json"}})";
        load({playerObject(kAway), leaf("Leaf L", -1, animator), leaf("Leaf R", 1, animator),
              triggerObject(
                  "Door", {0, 1, 5},
                  R"({"type": "Door", "fields": {"DoorsCount": [{"Door": "Leaf L"}, {"Door": "Leaf R"}])" +
                      (doorFields.empty() ? "" : ", " + doorFields) + "}}",
                  {4, 2, 4}),
              triggerObject("Key", {10, 1, 0},
                            R"({"type": "PickupKey", "fields": {"MainDoor": "Door", "pickupSound": ")" +
                                std::string(kEffect) + R"("}})")});
        w().step();
    }
    // Reads the parameter the door sets, not the pose of the leaf. It changes as soon as the door
    // reacts, whereas the Opened state is reached only after the animator has run for some frames.
    bool open(const char* leafName) { return w().component<Animator>(leafName).getBool("Open"); }
    Door& door() { return w().component<Door>("Door"); }
};

TEST(Door, OpensForThePlayerWithEnoughKeysAndClosesAsItLeaves) {
    DoorScene s(
        R"("NeedKeys": 1, "OpenSound": "templates/effect.json", "CloseSound": "templates/goods-a.json")");
    s.movePlayer({0, 1, 5});
    EXPECT_FALSE(s.open("Leaf L")) << "no key yet";
    s.movePlayer(kAway);
    EXPECT_EQ(s.count("Effect") + s.count("Goods A"), 0) << "leaving without the keys does nothing";

    s.movePlayer({10, 1, 0});
    EXPECT_EQ(s.door().key, 1);
    EXPECT_EQ(s.count("Effect"), 1);
    s.w().step();
    EXPECT_TRUE(s.gone("Key"));

    s.movePlayer({0, 1, 5});
    EXPECT_TRUE(s.open("Leaf L"));
    EXPECT_TRUE(s.open("Leaf R"));
    // The key's pickup sound comes from the same template, so the count is 1 for the key plus 2
    // for the leaves.
    EXPECT_EQ(s.count("Effect"), 3) << "one opening sound per leaf";
    s.w().step(40);
    EXPECT_EQ(s.w().component<Animator>("Leaf L").stateName(), "Opened");

    s.movePlayer(kAway);
    EXPECT_FALSE(s.open("Leaf L"));
    EXPECT_FALSE(s.open("Leaf R"));
    EXPECT_EQ(s.count("Goods A"), 2) << "one closing sound per leaf";
    s.movePlayer({0, 1, 5});
    EXPECT_TRUE(s.open("Leaf R")) << "as often as the player passes";
    EXPECT_EQ(s.door().key, 1) << "keys are not used up";
}

TEST(Door, KeysReachedInsideTheVolumeOpenOnlyOnTheNextEntry) {
    DoorScene s(R"("NeedKeys": 1)");
    s.movePlayer({0, 1, 5});
    s.door().key = 1;
    // The player already stands inside when key reaches NeedKeys, and five frames bring no change:
    // the two are compared on entry, so the player has to leave and come back.
    s.w().step(5);
    EXPECT_FALSE(s.open("Leaf L"));
    s.movePlayer(kAway);
    s.movePlayer({0, 1, 5});
    EXPECT_TRUE(s.open("Leaf L"));
    EXPECT_EQ(s.count("Effect"), 0) << "a door without sounds makes none";
}

TEST(Door, WithoutKeysNeededItWorksFromTheStartForThePlayerOnly) {
    DoorScene s("");
    // This level takes the place of the one the constructor loaded. It leaves NeedKeys out, so a
    // key count of 0 is enough, and it adds a crate that drops from y 6 through the volume at y 1
    // while the player is away.
    s.load(
        {playerObject(kAway),
         leaf("Leaf L", -1, R"({"type": "Animator", "fields": {"controller": "anim/door.json"}})"),
         triggerObject("Door", {0, 1, 5},
                       R"({"type": "Door", "fields": {"DoorsCount": [{"Door": "Leaf L"}]}})", {4, 2, 4}),
         R"({"name": "Crate", "position": [0, 6, 5], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]})"});
    s.w().step(40);  // the crate falls through the doorway
    EXPECT_FALSE(s.open("Leaf L"));
    s.movePlayer({0, 1, 5});
    EXPECT_TRUE(s.open("Leaf L"));
}

// Here a leaf is moved by an Animation, and the clip to play is given for each leaf in DoorsCount.
// Keys and door use different sound templates, so pickups count as Goods A and openings as Effect.
struct Door2Scene : VillageTestWorld {
    Door2Scene() {
        const char* leafAnimation =
            R"({"type": "Animation", "fields": {"clips": ["anim/open.json", "anim/idle.json"]}})";
        load(
            {playerObject(kAway), leaf("Leaf L", -1, leafAnimation), leaf("Leaf R", 1, leafAnimation),
             triggerObject("Door", {0, 1, 5},
                           R"({"type": "Door2", "fields": {"NeedKeys": 2, "OpenSound": ")" +
                               std::string(kEffect) + R"(", "DoorsCount": [
                  {"Door": "Leaf L", "Open": "anim/open.json"}, {"Door": "Leaf R", "Open": "anim/open.json"}]}})",
                           {4, 2, 4}),
             triggerObject(
                 "Key 1", {10, 1, 0},
                 R"({"type": "PickupKey2", "fields": {"MainDoor": "Door", "pickupSound": "templates/goods-a.json"}})"),
             triggerObject(
                 "Key 2", {20, 1, 0},
                 R"({"type": "PickupKey2", "fields": {"MainDoor": "Door", "pickupSound": "templates/goods-a.json"}})")});
        w().step();
    }
    // Asks for Open by name because the leaf also carries an idle clip. It holds only while the
    // clip runs, so later checks look at the yaw of the leaf instead.
    bool swinging(const char* leafName) { return w().component<Animation>(leafName).isPlaying("Open"); }
};

TEST(Door2, OpensForGoodOnceEnoughKeysAreBrought) {
    Door2Scene s;
    s.movePlayer({10, 1, 0});
    s.movePlayer({0, 1, 5});
    EXPECT_FALSE(s.w().component<Door2>("Door").bl) << "one key of two";
    EXPECT_FALSE(s.swinging("Leaf L"));
    s.movePlayer(kAway);
    s.movePlayer({20, 1, 0});
    EXPECT_EQ(s.w().component<Door2>("Door").key, 2);
    EXPECT_EQ(s.count("Goods A"), 2);

    s.movePlayer({0, 1, 5});
    EXPECT_TRUE(s.w().component<Door2>("Door").bl);
    EXPECT_TRUE(s.swinging("Leaf L"));
    EXPECT_TRUE(s.swinging("Leaf R"));
    EXPECT_EQ(s.count("Effect"), 2);
    s.w().step(40);
    EXPECT_NEAR(s.w().object("Leaf L").transform().eulerAngles().y, 90, 0.5f);

    // Once bl is set, a further entry must not start the opening again: the sounds stay at 2, one
    // per leaf, and the leaf keeps its yaw of 90.
    s.movePlayer(kAway);
    s.movePlayer({0, 1, 5});
    EXPECT_EQ(s.count("Effect"), 2) << "not opened a second time";
    EXPECT_NEAR(s.w().object("Leaf R").transform().eulerAngles().y, 90, 0.5f) << "leaving does not close it";
}

// The player stands in the gate from the first frame and is ignored for its tag; the cart, tagged
// yer, is what sets _open. That starts the hinge's clip and the sound on the gate together, and
// the end of the clip stops the sound, although 1.5 s or more of it is left.
TEST(Door5, SwingsForAnyObjectTaggedYerAndItsSoundLastsAsLongAsTheSwing) {
    VillageTestWorld s;
    s.load(
        {playerObject({0, 1, 5}, R"({"type": "Rigidbody", "fields": {"isKinematic": true}})"),
         R"({"name": "Hinge", "components": [{"type": "Animation", "fields": {"clip": "anim/swing.json", "playAutomatically": false}}]})",
         triggerObject(
             "Gate", {0, 1, 5},
             R"({"type": "AudioSource", "fields": {"clip": "audio/voice-b.wav", "playOnAwake": false}},
                {"type": "Door5", "fields": {"soundDoor": "Gate", "axis": "Hinge"}})",
             {4, 2, 4}),
         R"({"name": "Cart", "tag": "yer", "position": [0, 1, -10], "components": [
                {"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]})"});
    s.w().step(10);
    EXPECT_FALSE(s.w().component<Door5>("Gate")._open) << "the player is not tagged yer";

    s.w().object("Cart").transform().setPosition({0, 1, 5});
    s.w().step(2);
    EXPECT_TRUE(s.w().component<Door5>("Gate")._open);
    EXPECT_TRUE(s.w().component<Animation>("Hinge").isPlaying());
    EXPECT_TRUE(s.w().component<AudioSource>("Gate").isPlaying());
    EXPECT_EQ(s.sounds, std::vector<std::string>{"audio/voice-b.wav"});
    s.w().stepSeconds(0.5f);  // the 0.4 s swing is over; the 2 s sound is cut with it
    EXPECT_FALSE(s.w().component<Animation>("Hinge").isPlaying());
    EXPECT_FALSE(s.w().component<AudioSource>("Gate").isPlaying());
    // The cart is still inside the volume, so this also shows that staying there does not start
    // another swing.
    s.w().step(20);
    EXPECT_EQ(s.sounds.size(), 1u) << "it swings once";
}

// Two doors and one key refer to the same Prompt. The key sets HaveKey on the prompt and not on a
// door, which is why it fits both, and the prompt's DK says which door OpenDoor acts on.
struct KeyDoorScene : VillageTestWorld {
    KeyDoorScene() {
        // Stops just before the value of Door, so that each use adds its own leaf name and the
        // closing braces.
        const std::string door = R"({"type": "DoorKey", "fields": {"OpenClip": "anim/open.json",
              "DoorInterface": "Prompt", "OpenDoorSound": "templates/goods-a.json", "Door": )";
        load(
            {playerObject(kAway),
             R"({"name": "Prompt", "position": [3, 4, 5], "components": [{"type": "DoorKeyUI", "fields": {
                    "SelectUI": "Prompt/Panel", "HaventKeyGO": "Prompt/No Key", "SfxClick": "templates/effect.json"}}],
                  "children": [{"name": "Panel"}, {"name": "No Key"}]})",
             R"({"name": "Leaf A", "components": [{"type": "Animation", "fields": {"playAutomatically": false}}]})",
             R"({"name": "Leaf B", "components": [{"type": "Animation", "fields": {"playAutomatically": false}}]})",
             triggerObject("Door A", {0, 1, 5}, door + R"("Leaf A"}})"),
             triggerObject("Door B", {10, 1, 5}, door + R"("Leaf B"}})"),
             R"({"name": "Key Preview", "components": []})",
             triggerObject("Key", {20, 1, 0}, R"({"type": "KeySkill", "fields": {"DoorInterface": "Prompt",
                  "SkillPreview": "Key Preview", "SoundEffect": "templates/effect.json"}})")});
        w().step();
    }
    DoorKeyUI& prompt() { return w().component<DoorKeyUI>("Prompt"); }
    bool opened(const char* door) { return w().component<DoorKey>(door).Opened; }
};

TEST(DoorKey, ThePromptOpensTheDoorLastEnteredOnlyWithTheKeyAndTheKeyStays) {
    KeyDoorScene s;
    EXPECT_FALSE(s.active("Panel"));
    EXPECT_FALSE(s.active("No Key"));
    EXPECT_FALSE(s.active("Key Preview"));

    s.movePlayer({0, 1, 5});
    EXPECT_EQ(s.prompt().DK.get(), &s.w().component<DoorKey>("Door A"));
    EXPECT_TRUE(s.active("Panel"));
    // Without the key OpenDoor shows the No Key notice and leaves the door shut. Leaving the
    // volume then hides the notice along with the panel, so it is not carried over to the next
    // visit.
    s.prompt().OpenDoor();
    EXPECT_TRUE(s.active("No Key"));
    EXPECT_FALSE(s.opened("Door A"));
    s.prompt().OnClickSound();
    EXPECT_EQ(s.count("Effect"), 1);
    s.movePlayer(kAway);
    EXPECT_FALSE(s.active("Panel"));
    EXPECT_FALSE(s.active("No Key"));

    s.movePlayer({20, 1, 0});
    EXPECT_TRUE(s.prompt().HaveKey);
    EXPECT_TRUE(s.active("Key Preview"));
    // One from the click and one from the key, which use the same template.
    EXPECT_EQ(s.count("Effect"), 2);
    s.w().step();
    EXPECT_TRUE(s.gone("Key"));

    s.movePlayer({0, 1, 5});
    s.prompt().OpenDoor();
    EXPECT_TRUE(s.opened("Door A"));
    EXPECT_TRUE(s.w().component<Animation>("Leaf A").isPlaying("Open"));
    EXPECT_EQ(s.count("Goods A"), 1);
    EXPECT_TRUE(s.active("Panel")) << "the prompt stays until the player leaves or closes it";
    s.prompt().OpenDoor();
    EXPECT_EQ(s.count("Goods A"), 1) << "an open door opens once";
    s.prompt().DisableUI();
    EXPECT_FALSE(s.active("Panel"));

    // The same key opens the other door; an opened door no longer offers the prompt.
    s.movePlayer({10, 1, 5});
    // The player goes straight from Door A to Door B without a stop at kAway, so DK has to end on
    // the door entered and must not be lost to the exit from the other.
    EXPECT_EQ(s.prompt().DK.get(), &s.w().component<DoorKey>("Door B"));
    s.prompt().OpenDoor();
    EXPECT_TRUE(s.opened("Door B"));
    s.movePlayer(kAway);
    s.movePlayer({0, 1, 5});
    EXPECT_FALSE(s.active("Panel"));
    // An opened door leaves DK alone as well as the panel. Had it registered itself, DK would
    // point to Door A again.
    EXPECT_EQ(s.prompt().DK.get(), &s.w().component<DoorKey>("Door B"));
}

}  // namespace
}  // namespace wf
