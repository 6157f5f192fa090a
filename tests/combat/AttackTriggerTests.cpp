/*
 * Exercises the keyboard player's melee combo, skill casting, slot choice and flinch by feeding
 * buttons and keys into a full scene. Input is set first and takes effect in the next step; the
 * tests then compare the times at which slashes, swing sounds and bolts were created with the
 * expected wind-ups and recoveries. They also check that casting takes control from the motor and
 * that every route out, including a missing clip, leaves the player free. Missing list entries
 * must be reported without starting an attack or, for sounds, without stopping one.
 */
#include "combat/AttackTrigger.h"

#include "combat/BulletStatus.h"
#include "engine/anim/Animation.h"
#include "player/ARPGcamera.h"
#include "player/CharacterMotor.h"
#include "tests/combat/KeyboardPlayerScene.h"

#include <gtest/gtest.h>

namespace wf::keys {
namespace {

// The button is down for exactly one frame. The release is set after the step, so it is first seen
// when the caller steps again.
void press(KeyboardPlayerScene& s, const char* button) {
    s.input().setButton(button, true);
    s.w.step();
    s.input().setButton(button, false);
}

// The keys go down together in one frame, and a second step sees them all released, so pressing
// the same key in a later call counts as a new press.
void pressKeys(KeyboardPlayerScene& s, std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys) s.input().setKey(k, true);
    s.w.step();
    for (KeyCode k : keys) s.input().setKey(k, false);
    s.w.step();
}

// Gives one value fewer than it gets: times 0.10, 0.37 and 0.64 become 0.27 and 0.27. Starting at
// index 1 also makes an empty or single-entry list return an empty one.
std::vector<double> gaps(const std::vector<double>& times) {
    std::vector<double> out;
    for (size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
    return out;
}

TEST(AttackTrigger, CreationTagsThePlayerLayersTheClipsAndTakesTheHurtClip) {
    KeyboardPlayerScene s({.attack = {{"skillAnimationSpeed", 1.5}}});
    AttackTrigger& a = s.attacks();
    EXPECT_EQ(s.w.object("Player").tag(), "Player");
    EXPECT_EQ(a.Maincam.get(), &s.w.object("Main Camera").transform());
    EXPECT_EQ(a.mainModel.get(), &s.w.object("Player"));
    EXPECT_EQ(a.FPSInputCon.get(), &s.drive());
    // Combo clips belong on layer 15 and skill clips on 16, both above idle on layer 0. The
    // configured speed of 1.5 is checked on the skill clips.
    for (const char* name : {"atk1", "atk2", "atk3"}) EXPECT_EQ(s.animation().state(name)->layer(), 15);
    for (const char* name : {"sk1", "sk2", "sk3"}) {
        EXPECT_EQ(s.animation().state(name)->layer(), 16);
        EXPECT_FLOAT_EQ(s.animation().state(name)->speed(), 1.5f);
    }
    EXPECT_EQ(s.animation().state("idle")->layer(), 0);
    ASSERT_TRUE(a.hurt);
    EXPECT_EQ(a.hurt->name, "hurt");
    EXPECT_FALSE(a.freeze);
}

TEST(AttackTrigger, WithoutAttackPointOrTemplateLogsOnceAndNeverAttacks) {
    KeyboardPlayerScene s({.attack = {{"attackPoint", nullptr}}});
    s.input().setButton("Fire1", true);
    // Fire1 stays down for 60 frames, yet the message may appear only once. The frozen state then
    // holds back the skill button as well.
    s.w.step(60);
    press(s, "Fire2");
    s.w.step(60);
    EXPECT_EQ(s.w.logCount("Please assign Attack Point"), 1);
    EXPECT_TRUE(s.attacks().freeze);
    EXPECT_TRUE(s.createdAt("Slash").empty());
    EXPECT_TRUE(s.createdAt("Bolt1").empty());
    EXPECT_TRUE(s.motor().canControl);
}

TEST(AttackTrigger, AttackPointTemplateIsClonedAsAChildOfThePlayer) {
    KeyboardPlayerScene s(
        {.attack = {{"attackPoint", nullptr}, {"attackPointPrefab", "templates/point.json"}}});
    AttackTrigger& a = s.attacks();
    ASSERT_TRUE(a.attackPoint);
    EXPECT_EQ(a.attackPoint->gameObject().name(), "Cloned Point");
    EXPECT_EQ(a.attackPoint->parent(), &s.w.object("Player").transform());
    EXPECT_FALSE(s.w.logged("Please assign Attack Point"));
}

TEST(AttackTrigger, HeldFire1ChainsThreeStepsThenRecoversForTheLastClipAndStartsOver) {
    KeyboardPlayerScene s;
    s.w.step(10);
    s.input().setButton("Fire1", true);
    const double start = s.now();
    s.w.step();
    EXPECT_TRUE(s.attacks().isCasting);
    EXPECT_FALSE(s.motor().canControl);
    // Slashes are due at about 0.10, 0.37, 0.64, 1.31 and 1.58 s. Letting go at 1.6 keeps the
    // fifth and stops a sixth, and the time stepped afterwards lets the last step finish.
    s.stepUntil(start + 1.6);
    s.input().setButton("Fire1", false);
    s.stepUntil(start + 2.5);

    const std::vector<double> slashes = s.createdAt("Slash");
    ASSERT_EQ(slashes.size(), 5u);
    // A step is its wind-up (0.1) plus its recovery (0.15) and the frame that sees the gap over;
    // after the third, the third clip's 0.4 s as well.
    const std::vector<double> g = gaps(slashes);
    // Gap 2 is left out because it follows the third step and includes that clip's extra 0.4 s:
    // 0.27 + 0.4 = 0.67. The tolerance is just over one frame of 0.02 s.
    for (int i : {0, 1, 3}) EXPECT_NEAR(g[i], 0.27, 0.021) << i;
    EXPECT_NEAR(g[2], 0.67, 0.021);
    EXPECT_NEAR(slashes[0] - start, 0.1, 0.021);
    // Each step sounds its own sound object and plays its own clip.
    const std::vector<double> swing1 = s.createdAt("Swing1");
    // Five slashes play steps 1, 2, 3, 1, 2, hence two sounds each for the first and second step
    // and one for the third.
    ASSERT_EQ(swing1.size(), 2u);
    EXPECT_EQ(s.createdAt("Swing2").size(), 2u);
    EXPECT_EQ(s.createdAt("Swing3").size(), 1u);
    EXPECT_NEAR(slashes[3] - swing1[1], 0.1, 0.021);
    EXPECT_FALSE(s.attacks().isCasting);
    EXPECT_TRUE(s.motor().canControl);
    EXPECT_EQ(s.attacks().conCombo, 0);
}

TEST(AttackTrigger, ComboContinuesWithinHalfASecondOfTheCooldownAndStartsOverAfter) {
    struct Case {
        double pause;  // after the first step's cool-down ends
        int step;      // the clip the second press plays
    };
    for (const Case& c : {Case{0.3, 2}, Case{0.7, 1}}) {
        SCOPED_TRACE(c.pause);
        KeyboardPlayerScene s;
        s.input().setButton("Fire1", true);
        s.w.step();
        s.input().setButton("Fire1", false);
        s.w.step(20);
        ASSERT_EQ(s.createdAt("Slash").size(), 1u);
        ASSERT_EQ(s.attacks().c, 1);
        // The pause is counted from nextFire, the end of the cool-down, and not from the press. A
        // pause of 0.3 s is inside the half second and goes on to atk2, while 0.7 s is past it and
        // plays atk1 again.
        s.stepUntil(s.attacks().nextFire + c.pause);
        s.input().setButton("Fire1", true);
        s.w.step();
        s.input().setButton("Fire1", false);
        EXPECT_TRUE(s.animation().isPlaying("atk" + std::to_string(c.step)));
        s.w.step(20);
        EXPECT_EQ(s.createdAt("Slash").size(), 2u);
        // Swing1 has already sounded once for the first press, so starting over brings it to two,
        // while a continued combo sounds Swing2 for the first time.
        EXPECT_EQ(s.createdAt("Swing" + std::to_string(c.step)).size(), c.step == 1 ? 2u : 1u);
    }
}

TEST(AttackTrigger, StepLungesForwardAndHandsTheCarrierThePlayersValuesAlongTheAim) {
    KeyboardPlayerScene s;
    s.w.step(10);
    const Vec3 before = s.w.object("Player").transform().position();
    const Vec3 facing = s.w.object("Player").transform().forward();
    s.input().setButton("Fire1", true);
    s.w.step();
    s.input().setButton("Fire1", false);
    s.w.step(5);
    GameObject& slash = *s.w->find("Slash");
    EXPECT_EQ(slash.getComponent<BulletStatus>()->playerAttack, 7);
    EXPECT_EQ(slash.getComponent<BulletStatus>()->shooterTag, "Player");
    const Quat aim = s.camera().aim;
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped and an absolute value of 1 means the two aims agree.
    EXPECT_NEAR(std::abs(glm::dot(slash.transform().rotation(), aim)), 1.0f, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(s.attacks().attackPoint->rotation(), aim)), 1.0f, 1e-4f);
    s.w.step(30);
    // 0.2 s at attackSTR 6.
    EXPECT_NEAR(glm::dot(s.w.object("Player").transform().position() - before, facing), 1.2f, 0.1f);
    EXPECT_FALSE(s.attacks().meleefwd);
}

TEST(AttackTrigger, NothingStartsWhenNotGroundedOrPaused) {
    KeyboardPlayerScene s;
    s.drive().grounded = false;
    // Fire1 is held from here to the end. It is refused first for not being grounded and then for
    // the time scale of 0, and it starts an attack only once both are lifted. The last 10 frames,
    // 0.2 s, have room for one slash at 0.1 s but not for the next.
    s.input().setButton("Fire1", true);
    s.w.step(30);
    EXPECT_TRUE(s.createdAt("Slash").empty());
    s.drive().grounded = true;
    s.w->setTimeScale(0);
    s.w.step(30);
    press(s, "Fire2");
    pressKeys(s, {KeyCode::Alpha3});
    s.w.step(30);
    EXPECT_FALSE(s.attacks().isCasting);
    EXPECT_EQ(s.attacks().skillEquip, 0);
    s.w->setTimeScale(1);
    s.w.step(10);
    EXPECT_EQ(s.createdAt("Slash").size(), 1u);
}

TEST(AttackTrigger, Fire2CastsTheEquippedSkillAfterItsWindUpWithTheCameraLockedOn) {
    KeyboardPlayerScene s;
    s.w.step(5);
    pressKeys(s, {KeyCode::Alpha2});
    ASSERT_EQ(s.attacks().skillEquip, 1);
    // press() steps one frame itself, so the cast begins one frame after the current time.
    const double start = s.now() + s.w.dt();
    press(s, "Fire2");
    EXPECT_TRUE(s.attacks().isCasting);
    EXPECT_FALSE(s.motor().canControl);
    EXPECT_TRUE(s.camera().lockOn);
    EXPECT_TRUE(s.animation().isPlaying("sk2"));
    EXPECT_NEAR(s.attacks().nextFire, start + 0.3, 1e-4);
    s.stepUntil(start + 1.2);
    const std::vector<double> bolts = s.createdAt("Bolt2");
    ASSERT_EQ(bolts.size(), 1u);
    // A 1 s clip releases its carrier 0.7 s in and frees the player 0.3 s later.
    EXPECT_NEAR(bolts[0] - start, 0.7, 0.021);
    EXPECT_FALSE(s.camera().lockOn);
    EXPECT_FALSE(s.attacks().isCasting);
    EXPECT_TRUE(s.motor().canControl);
    EXPECT_EQ(s.w->find("Bolt2")->getComponent<BulletStatus>()->playerAttack, 7);
    EXPECT_TRUE(s.createdAt("Bolt1").empty());
}

TEST(AttackTrigger, SlotKeysChooseOnlyFilledSlotsAndNotWhileCasting) {
    KeyboardPlayerScene s(
        {.attack = {{"skillPrefab", {"templates/bolt1.json", nullptr, "templates/bolt3.json"}}}});
    AttackTrigger& a = s.attacks();
    pressKeys(s, {KeyCode::Alpha2});
    EXPECT_EQ(a.skillEquip, 0) << "an empty slot is not chosen";
    // The keys are set in the order 3, 1 and slot 2 still wins, so the order in which they were
    // pressed within the frame does not decide.
    pressKeys(s, {KeyCode::Alpha3, KeyCode::Alpha1});
    EXPECT_EQ(a.skillEquip, 2) << "the last qualifying key of the frame wins";
    pressKeys(s, {KeyCode::Alpha1});
    ASSERT_EQ(a.skillEquip, 0);
    press(s, "Fire2");
    ASSERT_TRUE(a.isCasting);
    pressKeys(s, {KeyCode::Alpha3});
    EXPECT_EQ(a.skillEquip, 0);
}

TEST(AttackTrigger, EmptySkillSlotCastsNothingAndAMissingClipLogsItsLineOncePerPress) {
    // The first slot has a clip but no carrier and is passed over in silence; the second has a
    // carrier but no clip, and that is what gets logged. In both cases the player must end up free
    // to move.
    KeyboardPlayerScene s({.attack = {{"skillPrefab", {nullptr, "templates/bolt2.json"}},
                                      {"skillAnimation", {"anim/sk1.json", nullptr}}}});
    press(s, "Fire2");
    s.w.step(60);
    EXPECT_FALSE(s.w.logged("Please assign skill animation in Skill Animation"));
    pressKeys(s, {KeyCode::Alpha2});
    ASSERT_EQ(s.attacks().skillEquip, 1);
    press(s, "Fire2");
    s.w.step(60);
    EXPECT_EQ(s.w.logCount("Please assign skill animation in Skill Animation"), 1);
    EXPECT_TRUE(s.createdAt("Bolt2").empty());
    EXPECT_FALSE(s.attacks().isCasting);
    EXPECT_TRUE(s.motor().canControl);
}

TEST(AttackTrigger, MissingComboClipLogsItsLineAndDealsNothing) {
    KeyboardPlayerScene s({.attack = {{"attackCombo", {nullptr, "anim/atk2.json"}}}});
    // The button is down for a single frame, so the attack is tried once and the message is
    // expected once.
    press(s, "Fire1");
    s.w.step(30);
    EXPECT_EQ(s.w.logCount("Please assign attack animation in Attack Combo"), 1);
    EXPECT_TRUE(s.createdAt("Slash").empty());
    EXPECT_FALSE(s.attacks().isCasting);
}

// Lists shorter than the slots, steps or keys that index them: the entry counts as empty,
// and each list is reported once.
TEST(AttackTrigger, IndexPastAShortListIsAnEmptySlotReportedOnce) {
    KeyboardPlayerScene s({.attack = {{"skillPrefab", {"templates/bolt1.json"}},
                                      {"attackAudioClip", {"templates/swing1.json"}},
                                      {"skillEquip", 2}}});
    // The equipped index 2 lies past a list of one entry. Two casts and a slot key all run into
    // the same gap, yet together they may log it only once, and the index keeps its value until a
    // filled slot is chosen.
    press(s, "Fire2");
    press(s, "Fire2");
    pressKeys(s, {KeyCode::Alpha3});
    s.w.step(30);
    EXPECT_TRUE(s.createdAt("Bolt1").empty());
    EXPECT_FALSE(s.attacks().isCasting);
    EXPECT_EQ(s.attacks().skillEquip, 2);
    EXPECT_EQ(s.w.logCount("skillPrefab has no entry"), 1);
    pressKeys(s, {KeyCode::Alpha1});
    EXPECT_EQ(s.attacks().skillEquip, 0);

    // The combo goes on through steps without a sound.
    s.input().setButton("Fire1", true);
    s.stepUntil(s.now() + 0.8);
    s.input().setButton("Fire1", false);
    // In 0.8 s the slashes at about 0.10, 0.37 and 0.64 s fall due. Only the first has a sound,
    // and the second and third share one report, which with the one for skillPrefab makes two in
    // all.
    EXPECT_EQ(s.createdAt("Slash").size(), 3u);
    EXPECT_EQ(s.createdAt("Swing1").size(), 1u);
    EXPECT_EQ(s.w.logCount("attackAudioClip has no entry 1 (it has 1)"), 1);
    EXPECT_EQ(s.w.logCount("has no entry"), 2);
}

TEST(AttackTrigger, FlinchKnocksThePlayerBackAndPlaysTheHurtClip) {
    KeyboardPlayerScene s;
    s.w.step(10);
    // Control is taken away first so that the check below shows Flinch handing it back. The 20
    // frames that follow last 0.4 s, twice the length of the push.
    s.motor().canControl = false;
    const Vec3 before = s.w.object("Player").transform().position();
    s.attacks().Flinch({1, 0, 0});
    EXPECT_TRUE(s.attacks().flinch);
    EXPECT_TRUE(s.motor().canControl);
    EXPECT_TRUE(s.animation().isPlaying("hurt"));
    s.w.step(20);
    EXPECT_FALSE(s.attacks().flinch);
    // 0.2 s at knockSTR 6.
    EXPECT_NEAR(s.w.object("Player").transform().position().x - before.x, 1.2f, 0.1f);
}

}  // namespace
}  // namespace wf::keys
