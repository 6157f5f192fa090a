// Animated props and spawners: the fading panel that opens gates, objects spawned by tag, the
// looping enemy that dies and comes back, and objects that remove themselves.
#include "engine/anim/Animation.h"
#include "engine/core/Core.h"
#include "engine/ui/CanvasGroup.h"
#include "props/AnimateObjects.h"
#include "props/AnimateObjectsUI.h"
#include "props/EnemyLoop.h"
#include "tests/siege/SiegeWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace siege_test;

// A player-sized body that the tests move in and out of trigger volumes.
const std::string kPlayer = R"({"name": "Player", "tag": "Player", "position": [0, 0, -10], "components": [
    {"type": "SphereCollider", "fields": {"radius": 0.3}}, {"type": "Rigidbody", "fields": {"useGravity": false}}]})";

// Panel is named both as the canvas and as the AnimateObjectsUI, so two places built here share
// one panel, and its button acts on the place entered last.
std::string gatePlace(const std::string& name, Vec3 at) {
    return triggerBox(name, "Untagged", at, R"({"type": "AnimateObjects", "fields": {
        "canvas": "Panel", "aoUI": "Panel", "anims": ["Gate A", "Gate B"], "AnimationsName": "Open",
        "TransformAnimSFX": "templates/Effect.json"}})");
}

// Three objects in one string, separated by commas as inside a JSON array, so they go into load as
// a single entry. Automatic play is off, so a gate that plays Open was started by the panel. Gate
// B's yaw and the panel's position (1, 2, 3) show whose place and rotation a spawned object took.
const std::string kGates = R"({"name": "Gate A", "position": [5, 0, 0], "components": [
    {"type": "Animation", "fields": {"clips": ["anim/gate.json"], "playAutomatically": false}}]},
  {"name": "Gate B", "position": [-5, 0, 0], "rotation": [0, 90, 0], "components": [
    {"type": "Animation", "fields": {"clips": ["anim/gate.json"], "playAutomatically": false}}]},
  {"name": "Panel", "position": [1, 2, 3], "components": [
    {"type": "CanvasGroup", "fields": {"alpha": 0, "interactable": false, "blocksRaycasts": false}},
    {"type": "AnimateObjectsUI", "fields": {"sfxClick": "templates/Click.json"}}]})";

// Follows uistate through its cycle: 1 while fading in, 2 while fading out, 0 once the fade has
// ended. Alpha changes by 2 a second, which is 0.04 in a 0.02 s frame.
TEST(AnimateObjects, ThePanelFadesInWhileThePlayerIsInsideAndReversesWhenTheyLeave) {
    SiegeWorld s;
    s.load({kPlayer, gatePlace("Place", {0, 0, 0}), kGates});
    auto& place = s.w().component<AnimateObjects>("Place");
    auto& panel = s.w().component<CanvasGroup>("Panel");
    auto& ui = s.w().component<AnimateObjectsUI>("Panel");
    s.object("Player").transform().setPosition({0, 0, 0});
    s.step();
    EXPECT_EQ(place.uistate, 1);
    // Entering the trigger also fills in the panel's fields: the place itself, the animation name,
    // both gates and the effect template. The button later works from these.
    EXPECT_EQ(ui.destroyingTrigger.get(), &place);
    EXPECT_EQ(ui.AnimationName, "Open");
    ASSERT_EQ(ui.anims.size(), 2u);
    EXPECT_EQ(ui.sfxAnim.path(), "templates/Effect.json");
    EXPECT_TRUE(panel.interactable);
    EXPECT_TRUE(panel.blocksRaycasts);
    s.step(9);  // 0.2 s: 0.4 visible
    EXPECT_NEAR(panel.alpha, 0.4f, 1e-4f);

    s.object("Player").transform().setPosition({0, 0, -10});
    s.step();
    EXPECT_EQ(place.uistate, 2);
    // One frame down from 0.4 leaves 0.4 - 0.04 = 0.36. A fade out that began at full would read
    // 0.96 here.
    EXPECT_NEAR(panel.alpha, 0.36f, 1e-4f) << "the fade turns round where it was";
    EXPECT_FALSE(panel.interactable);
    EXPECT_FALSE(panel.blocksRaycasts);
    s.step(30);
    // The comparison is exact, so the fade has to stop on 0 itself. From 0.36 it needs nine
    // frames, and the other 21 would carry alpha below 0 without a clamp.
    EXPECT_EQ(panel.alpha, 0);
    EXPECT_EQ(place.uistate, 0);

    s.object("Player").transform().setPosition({0, 0, 0});
    s.step(30);  // fully visible after half a second, then idle
    EXPECT_EQ(panel.alpha, 1);
    EXPECT_EQ(place.uistate, 0);
}

TEST(AnimateObjects, ThePanelsButtonOpensTheGatesOfThePlaceEnteredLastAndUsesItUp) {
    SiegeWorld s;
    s.load({kPlayer, gatePlace("First", {0, 0, 0}), gatePlace("Second", {0, 0, 20}), kGates});
    s.object("Player").transform().setPosition({0, 0, 0});
    s.step(3);
    s.object("Player").transform().setPosition({0, 0, 20});
    s.step(3);
    auto& ui = s.w().component<AnimateObjectsUI>("Panel");
    EXPECT_EQ(ui.destroyingTrigger.get(), &s.w().component<AnimateObjects>("Second"));

    // Calls the button's operation by name. It plays the animation on both gates with an effect at
    // each, makes a click at the panel and starts the place's fade out, although the player is
    // still inside.
    s.world().callOperation(ui, "ActivateAnims");
    EXPECT_TRUE(s.w().component<Animation>("Gate A").isPlaying("Open"));
    EXPECT_TRUE(s.w().component<Animation>("Gate B").isPlaying("Open"));
    const auto effects = s.all("Effect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_TRUE(approxEqual(effects[0]->transform().position(), {5, 0, 0}));
    EXPECT_NEAR(effects[1]->transform().eulerAngles().y, 90, 1e-3f) << "with the prop's rotation";
    ASSERT_EQ(s.count("Click"), 1);
    EXPECT_TRUE(approxEqual(s.all("Click")[0]->transform().position(), {1, 2, 3}));
    EXPECT_EQ(s.w().component<AnimateObjects>("Second").uistate, 2);
    // 49 frames are 0.98 s and 51 are 1.02 s, so the checks on either side close in on a delay of
    // one second. First stays, because the panel no longer pointed at it.
    s.step(49);
    EXPECT_EQ(s.count("Second"), 1);
    s.step(2);
    EXPECT_EQ(s.count("Second"), 0) << "used up a second after the press";
    EXPECT_EQ(s.count("First"), 1);
    s.step(60);
    EXPECT_NEAR(s.object("Gate A").transform().position().y, 3, 1e-3f) << "the gate has risen";
}

TEST(CreateObject, SomethingWithTheTagCreatesTheObjectElsewhereAndTheTriggerGoes) {
    SiegeWorld s;
    s.load({kPlayer, R"({"name": "Spawn Point", "position": [30, 1, 0]})",
            triggerBox("Pad", "Untagged", {0, 0, 0}, R"({"type": "CreateObject", "fields": {
                "TagName": "Player", "pref": "templates/Spawned.json", "Position": "Spawn Point",
                "SoundPref": "templates/Effect.json"}})")});
    // The pad is yawed and Spawn Point is not. A spawned object at (30, 1, 0) with a yaw of 45
    // therefore took its position from the point and its rotation from the pad.
    s.object("Pad").transform().setEulerAngles({0, 45, 0});
    s.world().instantiate(*s.world().assets().load<Template>("templates/shot.json"), {0, 0, 0}, kIdentity);
    s.step(2);
    EXPECT_EQ(s.count("Spawned"), 0) << "a projectile does not carry the tag";
    s.object("Player").transform().setPosition({0, 0, 0});
    s.step();
    ASSERT_EQ(s.count("Spawned"), 1);
    const Transform& spawned = s.all("Spawned")[0]->transform();
    EXPECT_TRUE(approxEqual(spawned.position(), {30, 1, 0}));
    EXPECT_NEAR(spawned.eulerAngles().y, 45, 1e-3f) << "with the trigger's rotation";
    ASSERT_EQ(s.count("Effect"), 1);
    EXPECT_TRUE(approxEqual(s.all("Effect")[0]->transform().position(), {0, 0, 0}));
    EXPECT_EQ(s.count("Pad"), 0);
}

// The Animation is given no clips of its own; Life and Dead are fields of EnemyLoop, and the tests
// find them playing on that Animation under these names.
std::string enemy(float repeatTime) {
    return triggerBox("Enemy", "Untagged", {0, 0, 0},
                      R"({"type": "Animation", "fields": {"playAutomatically": false}},
        {"type": "EnemyLoop", "fields": {"anim": "Enemy", "RepeatTime": )" +
                          std::to_string(repeatTime) +
                          R"(, "Life": "anim/life.json", "Dead": "anim/dead.json",
          "sfxDead": "templates/Death.json", "sfxAttack": "templates/Attack.json"}})");
}

TEST(EnemyLoop, AttacksEveryLoopDiesOnceWhenShotAndComesBackAfterItsDelay) {
    SiegeWorld s;
    s.load({enemy(2)});
    auto& loop = s.w().component<EnemyLoop>("Enemy");
    auto& anim = s.w().component<Animation>("Enemy");
    s.step();
    EXPECT_TRUE(anim.isPlaying("Life"));
    s.step(25);  // the first attack one Life length (0.5 s) after the start
    EXPECT_EQ(s.count("Attack"), 1);
    s.step(25);
    EXPECT_EQ(s.count("Attack"), 2);

    // Two projectiles in the same step: one death.
    shoot(s, {0.3f, 0, 0});
    shoot(s, {-0.3f, 0, 0});
    s.step();
    EXPECT_TRUE(loop.dead);
    EXPECT_TRUE(anim.isPlaying("Dead"));
    EXPECT_FALSE(anim.isPlaying("Life"));
    EXPECT_EQ(s.count("Death"), 1);
    // 90 frames are 1.8 s, more than three Life lengths, and would have brought attacks had the
    // loop kept running. Ten more complete the RepeatTime of 2 s, counted from the hit.
    s.step(90);
    EXPECT_EQ(s.count("Attack"), 2) << "no attacks while dead";
    s.step(10);  // 2 s after the hit
    EXPECT_FALSE(loop.dead);
    EXPECT_TRUE(anim.isPlaying("Life"));
    // Attack timing begins afresh at the revival: a Life length is 25 frames, and one more is
    // allowed for.
    s.step(26);
    EXPECT_EQ(s.count("Attack"), 3);
}

TEST(EnemyLoop, AShortDelayCutsTheDeathClipShort) {
    SiegeWorld s;
    s.load({enemy(0.4f)});
    s.step();
    shoot(s, {0, 0, 0});
    s.step(21);  // 0.42 s after the hit; the death clip lasts 1 s
    auto& anim = s.w().component<Animation>("Enemy");
    // The revival has to stop Dead itself, since the clip has more than half a second left to run.
    EXPECT_TRUE(anim.isPlaying("Life"));
    EXPECT_FALSE(anim.isPlaying("Dead"));
}

TEST(DestroyThis, RemovesItsObjectItsLifeTimeAfterItStarts) {
    SiegeWorld s;
    s.load({R"({"name": "Smoke", "components": [{"type": "DestroyThis"}]})",
            R"({"name": "Dust", "components": [{"type": "DestroyThis", "fields": {"LifeTime": 1.5}}]})"});
    s.step();
    EXPECT_EQ(s.count("Smoke"), 0) << "LifeTime 0: gone at the end of the first frame";
    // Dust has lived 74 frames, or 1.48 s, and is still there. Two more make 1.52 s, past its
    // LifeTime of 1.5.
    s.step(73);
    EXPECT_EQ(s.count("Dust"), 1);
    s.step(2);
    EXPECT_EQ(s.count("Dust"), 0);
}

}  // namespace
}  // namespace wf
