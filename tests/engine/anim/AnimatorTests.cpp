/*
 * Runs the Animator component against a controller, a graph of states with parameters and
 * transitions, and checks which state it is in, its clock and the pose. The fixture gives its
 * tests a world with one Hero in the Idle state; they set parameters, step the world in frames of
 * 0.02 s and look at the result. Parameters are only tested when a frame runs, so a setter by
 * itself never changes the state, while play() does so at once. The last tests cover the
 * controller parser: its error texts and loading from files.
 */
#include "engine/anim/Animator.h"
#include "tests/engine/anim/AnimTestSupport.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::putController;
using test::putSlide;
using test::TempFolder;

// The graph behind the fixture tests. Jump is listed first and Idle is the default, so starting in
// Idle proves that defaultState is read. Only Idle to Run has a fade, 0.2 s; with duration 0 the
// others switch within one frame. Run to Idle needs both its condition and its exit point, Attack
// and Hurt leave by exit time alone, and Wait has neither a clip nor a way out.
const char* kHero = R"({
  "parameters": [{"name": "Speed", "type": "float"}, {"name": "Jump", "type": "bool"},
                 {"name": "Attack", "type": "trigger"}, {"name": "Hurt", "type": "trigger"},
                 {"name": "Combo", "type": "int", "default": 0}],
  "defaultState": "Idle",
  "states": [{"name": "Jump", "clip": "clips/Jump.json"}, {"name": "Idle", "clip": "clips/Idle.json"},
             {"name": "Run", "clip": "clips/Run.json"}, {"name": "Attack", "clip": "clips/Attack.json"},
             {"name": "Hurt", "clip": "clips/Hurt.json"}, {"name": "Wait"}],
  "transitions": [
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.1}], "duration": 0.2},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.1}],
     "hasExitTime": true, "exitTime": 0.5, "duration": 0},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}], "duration": 0},
    {"from": "Attack", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0},
    {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "If"}], "duration": 0},
    {"from": "Jump", "to": "Idle", "conditions": [{"parameter": "Jump", "mode": "IfNot"}], "duration": 0},
    {"from": "Hurt", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0},
    {"from": "Idle", "to": "Wait", "conditions": [{"parameter": "Combo", "mode": "Equals", "threshold": 2}], "duration": 0}],
  "anyStateTransitions": [{"to": "Hurt", "conditions": [{"parameter": "Hurt", "mode": "If"}], "duration": 0}]})";

// Each clip holds its own constant x, 0 to 40 in tens, so x alone tells which state poses the
// object, and a value in between shows a blend.
void putHeroClips(TestWorld& w) {
    putSlide(w, "clips/Idle.json", 0, 0, 1, "Loop");
    putSlide(w, "clips/Run.json", 10, 10, 1, "Loop");
    putSlide(w, "clips/Attack.json", 20, 20, 0.5f);
    putSlide(w, "clips/Hurt.json", 30, 30, 0.5f);
    putSlide(w, "clips/Jump.json", 40, 40, 1, "Loop");
}

const char* kHeroScene =
    R"({"objects": [{"name": "Hero", "components": [{"type": "Animator", "fields": {"controller": "anim/hero.json"}}]}]})";

class AnimatorTest : public ::testing::Test {
protected:
    // The order matters: parsing the controller looks up the clips it names, and loading the scene
    // looks up the controller.
    AnimatorTest() {
        putHeroClips(w);
        putController(w, "anim/hero.json", kHero);
        w.load(kHeroScene);
    }
    Animator& animator() { return w.component<Animator>("Hero"); }
    float x() { return w.object("Hero").transform().localPosition().x; }

    // Built before the constructor body runs. GoogleTest makes a new fixture for each test, so no
    // parameter or state carries over.
    TestWorld w;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndPosesIt) {
    // The default state is entered by loading, before the first frame.
    EXPECT_EQ(animator().stateName(), "Idle");
    w.step();
    EXPECT_FLOAT_EQ(x(), 0.0f);
    // One 0.02 s frame of a 1 s clip.
    EXPECT_NEAR(animator().normalizedTime(), 0.02f, 1e-5);
    EXPECT_FALSE(animator().isInTransition());
}

TEST_F(AnimatorTest, BoolsAndTriggersDriveTransitionsAndTriggersAreUsedUp) {
    Animator& a = animator();
    a.setBool("Jump", true);
    w.step();
    EXPECT_EQ(a.stateName(), "Jump");
    // The new state poses in the same frame in which the transition fires.
    EXPECT_FLOAT_EQ(x(), 40.0f);

    a.setTrigger("Attack");  // no transition from Jump tests it: it waits, still set
    w.step(3);
    EXPECT_TRUE(a.getBool("Attack"));
    a.setBool("Jump", false);
    // Only Jump to Idle fires in this frame. Idle's own transitions come up in the next one, and
    // that is when the waiting trigger is used.
    w.step();
    EXPECT_EQ(a.stateName(), "Idle");
    w.step();
    EXPECT_EQ(a.stateName(), "Attack");
    EXPECT_FALSE(a.getBool("Attack"));  // used up by the transition that fired

    // 0.6 s covers the 0.5 s attack and its exit. A trigger that stayed set would send Idle
    // straight back to Attack, which the next 30 frames rule out.
    w.step(30);  // the attack ends after 0.5 s and does not start again
    EXPECT_EQ(a.stateName(), "Idle");
    w.step(30);
    EXPECT_EQ(a.stateName(), "Idle");

    a.setTrigger("Attack");
    // A trigger that no frame has tested yet can be taken back without effect.
    a.resetTrigger("Attack");
    w.step();
    EXPECT_EQ(a.stateName(), "Idle");
}

TEST_F(AnimatorTest, ExitTimesWaitForTheirPointInThePass) {
    Animator& a = animator();
    a.setTrigger("Attack");
    w.step();
    ASSERT_EQ(a.stateName(), "Attack");
    // The exit time is a fraction of the clip: 1 means the end of the 0.5 s Attack, not 1 s. Four
    // more steps pass it at about 0.54 s.
    w.step(23);  // 0.46 s of 0.5
    EXPECT_EQ(a.stateName(), "Attack");
    w.step(4);
    EXPECT_EQ(a.stateName(), "Idle");

    // Below 1 the exit time is a point in every pass: Run leaves only as a pass goes past its middle.
    a.setFloat("Speed", 1);
    // One frame to start, ten to fade and one to spare.
    w.step(12);  // 0.2 s cross-fade, then Run
    ASSERT_EQ(a.stateName(), "Run");
    while (a.normalizedTime() < 0.7f) w.step();
    // The clock is already past 0.7, beyond this pass's exit point at 0.5. Although the condition
    // now holds, the transition has to wait for 1.5 in the next pass.
    a.setFloat("Speed", 0);
    w.step(36);  // up to about 1.43
    EXPECT_EQ(a.stateName(), "Run");
    // Six frames add 0.12 and carry the clock from about 1.43 past 1.5. normalizedTime keeps
    // counting whole passes and doesn't start over at 1.
    w.step(6);
    EXPECT_EQ(a.stateName(), "Idle");
}

TEST_F(AnimatorTest, TransitionsCrossFadeThePoseOverTheirDuration) {
    Animator& a = animator();
    a.setFloat("Speed", 1);
    w.step();   // the transition starts
    // Halfway through the fade, x is 0.5 * 0 + 0.5 * 10 = 5. Until the fade is done, stateName
    // keeps giving the state being left.
    w.step(5);  // 0.1 s of 0.2
    EXPECT_TRUE(a.isInTransition());
    EXPECT_EQ(a.stateName(), "Idle");
    EXPECT_EQ(a.nextStateName(), "Run");
    EXPECT_NEAR(x(), 5.0f, 1e-3);
    w.step(6);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_EQ(a.stateName(), "Run");
    EXPECT_FLOAT_EQ(x(), 10.0f);
    // Had Run's clock started only after the fade, it would be near 0 here. The tolerance leaves
    // room for a frame either way.
    EXPECT_NEAR(a.normalizedTime(), 0.22f, 0.03f);  // Run's clock ran during the fade
}

TEST_F(AnimatorTest, AnyStateTransitionsLeaveEveryState) {
    Animator& a = animator();
    for (const char* from : {"Idle", "Run", "Jump"}) {
        a.play(from);
        // Hold the character in the state under test. With Jump false it would fall back from Jump
        // to Idle, and with Speed at 0 Run could leave at its exit point, before Hurt is
        // triggered.
        a.setBool("Jump", std::string(from) == "Jump");
        a.setFloat("Speed", std::string(from) == "Run" ? 1.0f : 0.0f);
        w.step();
        a.setTrigger("Hurt");
        w.step();
        EXPECT_EQ(a.stateName(), "Hurt") << from;
        EXPECT_FLOAT_EQ(x(), 30.0f) << from;
        // Cleared before Hurt ends, or Idle would go on to Jump or Run at once and the check for
        // Idle would fail.
        a.setBool("Jump", false);
        a.setFloat("Speed", 0);
        // 0.6 s, past the 0.5 s Hurt clip and its exit at the end.
        w.step(30);
        EXPECT_EQ(a.stateName(), "Idle") << from;
    }
}

TEST(Animator, AnyStateTransitionToSelfRestartsOnlyWhenAllowed) {
    // Falling is a bool that stays true, so the condition holds in every frame, also while in
    // Fall.
    for (bool toSelf : {true, false}) {
        TestWorld w;
        putSlide(w, "clips/Fall.json", 0, 1, 1, "Loop");
        putController(w, "anim/fall.json",
                      std::string(R"({"parameters": [{"name": "Falling", "type": "bool", "default": true}],
            "states": [{"name": "Stand"}, {"name": "Fall", "clip": "clips/Fall.json"}],
            "anyStateTransitions": [{"to": "Fall", "duration": 0, "canTransitionToSelf": )") +
                          (toSelf ? "true" : "false") +
                          R"(, "conditions": [{"parameter": "Falling", "mode": "If"}]}]})");
        w.load(
            R"({"objects": [{"name": "Hero", "components": [{"type": "Animator", "fields": {"controller": "anim/fall.json"}}]}]})");
        auto& a = w.component<Animator>("Hero");
        w.step(10);
        EXPECT_EQ(a.stateName(), "Fall");
        // When allowed, Fall restarts each frame and its clock stays at 0. When not, the first
        // frame enters Fall and the other nine run it: 9 * 0.02 = 0.18.
        EXPECT_NEAR(a.normalizedTime(), toSelf ? 0.0f : 0.18f, 1e-4) << toSelf;
    }
}

TEST_F(AnimatorTest, IntConditionsAndStatesWithoutClips) {
    Animator& a = animator();
    w.step();
    // Equals 2 must not match 1.
    a.setInteger("Combo", 1);
    w.step();
    EXPECT_EQ(a.stateName(), "Idle");
    a.setInteger("Combo", 2);
    w.step();
    EXPECT_EQ(a.stateName(), "Wait");
    // Unlike a trigger, an int keeps its value after the transition it caused.
    EXPECT_EQ(a.getInteger("Combo"), 2);
    // Moved by hand after Wait is entered. If Idle's clip were still applied, x would be back at 0
    // after the next frame.
    w.object("Hero").transform().setLocalPosition({7, 0, 0});
    w.step(25);
    EXPECT_FLOAT_EQ(x(), 7.0f);                   // a state without a clip poses nothing
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4);  // and lasts a second
}

TEST_F(AnimatorTest, MissingParametersWarnOnceAndChangeNothing) {
    Animator& a = animator();
    // One warning per missing name, whichever setter or getter is used. Reading a missing float
    // gives 0.
    a.setFloat("Nope", 1);
    a.setFloat("Nope", 2);
    a.setBool("Nope", true);
    EXPECT_EQ(a.getFloat("Nope"), 0.0f);
    a.setTrigger("Nope");
    EXPECT_EQ(w.logCount("Parameter 'Nope' does not exist."), 1);

    // A call of the wrong type changes nothing: Jump stays false rather than turning true from 1,
    // and Speed stays 0, so Idle has no reason to leave.
    a.setFloat("Jump", 1);
    a.setFloat("Jump", 1);
    a.setTrigger("Speed");
    EXPECT_EQ(w.logCount("Parameter 'Jump' is a bool, not a float."), 1);
    EXPECT_EQ(w.logCount("Parameter 'Speed' is a float, not a trigger."), 1);
    EXPECT_FALSE(a.getBool("Jump"));
    EXPECT_EQ(a.getFloat("Speed"), 0.0f);
    w.step(3);
    EXPECT_EQ(a.stateName(), "Idle");

    TestWorld bare;
    bare.load(R"({"objects": [{"name": "Hero", "components": [{"type": "Animator"}]}]})");
    // An Animator without a controller has no parameters at all. Setting one warns in the same
    // way, and stepping is allowed, with an empty state name.
    auto& none = bare.component<Animator>("Hero");
    none.setBool("Run", true);
    none.setBool("Run", true);
    EXPECT_EQ(bare.logCount("Parameter 'Run' does not exist."), 1);
    bare.step();
    EXPECT_EQ(none.stateName(), "");
}

TEST_F(AnimatorTest, PlayJumpsToAStateAndKeepsOneAlreadyPlaying) {
    Animator& a = animator();
    a.play("Run");
    // In effect at once, with no frame in between.
    EXPECT_EQ(a.stateName(), "Run");
    w.step(10);
    a.play("Run");
    w.step();
    // 10 + 1 frames give 0.22, so the second play didn't rewind. With an explicit time, as below,
    // play does move the clock of the state it is already in.
    EXPECT_NEAR(a.normalizedTime(), 0.22f, 1e-4);
    a.play("Run", 0.5f);
    EXPECT_NEAR(a.normalizedTime(), 0.5f, 1e-4);
    a.play("Nowhere");
    a.play("Nowhere");
    // An unknown state is logged once for both calls and leaves the current one alone.
    EXPECT_EQ(w.logCount("Animator on 'Hero': no state named 'Nowhere'"), 1);
    EXPECT_EQ(a.stateName(), "Run");
}

TEST_F(AnimatorTest, SpeedScalesAndTimeScaleZeroHolds) {
    Animator& a = animator();
    a.speed = 2;
    a.setTrigger("Attack");
    w.step();
    // These 14 frames cover 0.56 s of clip time. At normal speed they would cover 0.28 s and the
    // state would still be Attack.
    w.step(14);  // 0.3 s at double speed: past the 0.5 s clip
    EXPECT_EQ(a.stateName(), "Idle");

    a.speed = 1;
    w.step(10);
    const float t = a.normalizedTime();
    w->setTimeScale(0);
    // Set while time stands still: no transition fires in the ten frames, but the trigger isn't
    // lost and fires in the first frame after time resumes.
    a.setTrigger("Attack");
    w.step(10);
    EXPECT_EQ(a.stateName(), "Idle");
    EXPECT_FLOAT_EQ(a.normalizedTime(), t);
    w->setTimeScale(1);
    w.step();
    EXPECT_EQ(a.stateName(), "Attack");
}

TEST(AnimatorController, RefusesBrokenControllersNamingWhereAndWhat) {
    TestWorld w;
    putSlide(w, "clips/Idle.json", 0, 0);
    // Pasted in after an opening brace by the cases below. It declares a float, a trigger and an
    // int, so that each can be paired with a condition mode that doesn't fit it.
    const std::string params =
        R"("parameters": [{"name": "Speed", "type": "float"}, {"name": "Go", "type": "trigger"}, {"name": "N", "type": "int"}])";
    struct Case {
        // A std::string and not a const char*, because many cases are joined with params at run
        // time and the row has to own the result.
        std::string json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"states": []})", "c.json: /states: a controller needs at least one state"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name: a second state named 'A'"},
        {R"({"states": [{"name": "A", "clip": "clips/None.json"}]})",
         "/states/0/clip: AnimationClip 'clips/None.json' not found"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "/defaultState: no state named 'B'"},
        {R"({"parameters": [{"name": "P", "type": "double"}], "states": [{"name": "A"}]})",
         "/parameters/0/type: expected float, int, bool or trigger"},
        {R"({"parameters": [{"name": "P", "type": "int", "default": 1.5}], "states": [{"name": "A"}]})",
         "/parameters/0/default: expected a whole number"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})",
         "/transitions/0/to: no state named 'B'"},
        {"{" + params + R"(, "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
         "/transitions/0: a transition needs conditions or an exit time"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "anyStateTransitions": [{"to": "A", "conditions": [{"parameter": "Sped", "mode": "Greater", "threshold": 1}]}]})",
         "/anyStateTransitions/0/conditions/0/parameter: no parameter named 'Sped'"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "anyStateTransitions": [{"to": "A", "conditions": [{"parameter": "Speed", "mode": "If"}]}]})",
         "/anyStateTransitions/0/conditions/0/mode: If does not apply to float parameter 'Speed' (use "
         "Greater or Less)"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "anyStateTransitions": [{"to": "A", "conditions": [{"parameter": "Speed", "mode": "Equals", "threshold": 1}]}]})",
         "mode: Equals does not apply to float parameter 'Speed'"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "anyStateTransitions": [{"to": "A", "conditions": [{"parameter": "Go", "mode": "Greater", "threshold": 0}]}]})",
         "mode: Greater does not apply to trigger parameter 'Go' (use If or IfNot)"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "anyStateTransitions": [{"to": "A", "conditions": [{"parameter": "N", "mode": "Less"}]}]})",
         "/anyStateTransitions/0/conditions/0: Less needs a threshold"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "hasExitTime": true, "canTransitionToSelf": false}]})",
         "/transitions/0/canTransitionToSelf: unknown key"},
        {"{" + params +
             R"(, "states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "hasExitTime": true, "duration": -1}]})",
         "/transitions/0/duration: expected a number, 0 or more"},
        {R"({"states": [{"name": "A"}], "layers": []})", "/layers: unknown key"},
    };
    for (const Case& c : cases) {
        try {
            // The parser gets the world's assets to look up clips, so a missing clip is reported
            // here with its place in the JSON and not later during play.
            AnimatorController::parse(c.json, "c.json", w->assets());
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const AnimatorControllerError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(AnimatorController, LoadsFromLevelDataFiles) {
    TempFolder dir;
    // The clip moves Model, a child of the object with the Animator, from y 1 to 3 within 1 s.
    dir.write(
        "clips/Idle.json",
        R"({"wrapMode": "Loop", "tracks": [{"path": "Model", "position": [[0, [0, 1, 0]], [1, [0, 3, 0]]]}]})");
    dir.write("anim/hero.json", R"({"parameters": [{"name": "Go", "type": "trigger"}],
        "states": [{"name": "Idle", "clip": "clips/Idle.json", "speed": 0.5}]})");
    dir.write("anim/broken.json", R"({"parameters": [], "states": [{"name": "Idle"}],
        "transitions": [{"from": "Idle", "to": "Idle", "conditions": [{"parameter": "Go", "mode": "If"}]}]})");
    WorldOptions options = TestWorld::defaultOptions();
    options.contentRoot = dir.path();
    TestWorld w(options);
    w.load(
        R"({"objects": [{"name": "Hero", "components": [{"type": "Animator", "fields": {"controller": "anim/hero.json"}}],
               "children": [{"name": "Model"}]}]})");
    // 50 * 0.02 s * 0.5 = 0.5 of the clip, so y is 1 + 0.5 * 2 = 2.
    w.step(50);  // 1 s at half speed: halfway through the clip
    EXPECT_NEAR(w.object("Model").transform().localPosition().y, 2.0f, 1e-3);

    try {
        w.load(
            R"({"objects": [{"name": "Other", "components": [{"type": "Animator", "fields": {"controller": "anim/broken.json"}}]}]})");
        ADD_FAILURE() << "scene with a broken controller loaded";
    } catch (const LevelDataError& e) {
        const std::string what = e.what();
        // The message must lead both to the field in the scene and to the faulty place inside the
        // controller file.
        EXPECT_NE(what.find("/objects/0/components/0/fields/controller"), std::string::npos) << what;
        EXPECT_NE(what.find("broken.json: /transitions/0/conditions/0/parameter: no parameter named 'Go'"),
                  std::string::npos)
            << what;
    }
    EXPECT_NO_THROW(w.object("Hero"));  // the running scene stays
}

}  // namespace
}  // namespace wf
