/*
 * Plays touches, mouse moves and keys into a small JSON scene and checks what the on-screen
 * joystick does with them. Input set between frames takes effect at the next step, when the
 * joystick updates its offsets, moves its knob and sends messages to the objects named in its two
 * fields. Recorders on those objects keep what arrives, and tests clear them just before the step
 * they look at, so the expected list is a single frame's messages. Finger positions count y
 * downwards and the offsets count it upwards, so the sign of y flips between input and
 * expectation.
 */
#include "engine/controls/DragJoystick.h"

#include "engine/core/Registry.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/PointerScript.h"
#include "tests/support/Recorders.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// Records the joystick messages it receives, in order.
const test::MessageRecorderType kListener("JoystickListener",
                                          {"SetYJoystickVale:float", "SetXJoystickVale:float",
                                           "CamRotX:float", "CamRotY:float"});

using Messages = std::vector<std::pair<std::string, float>>;

// The knob rests with its pivot 200 px from the left and bottom of the 1280 x 720
// screen: at (200, 520) in GUI pixels, covering 150…250 × 470…570.
std::string scene(const std::string& joystickFields, const std::string& canvasExtra = "") {
    // `joystickFields` is a whole JSON object, while `canvasExtra` is pasted in after the Canvas
    // component inside its array and so has to begin with a comma. Neither is checked here.
    return R"({"objects": [
      {"name": "Player", "components": [{"type": "JoystickListener"}]},
      {"name": "Cat", "components": [{"type": "JoystickListener"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"})" +
           canvasExtra + R"(], "children": [
        {"name": "Knob", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                               "anchoredPosition": [200, 200], "sizeDelta": [100, 100]}},
          {"type": "Image"},
          {"type": "DragJoystick", "fields": )" +
           joystickFields + R"(}]}]}]})";
}
const std::string kBoth = R"({"player": "Player", "Katapulta": "Cat"})";
const Vec2 kRest{200, 520};

// Hands out the recorder's own list by reference, so that a test can clear it between frames.
std::vector<test::MessageRecorder::Heard>& heard(TestWorld& w, const char* name) {
    return w.component<test::MessageRecorder>(name).heard;
}

Messages got(TestWorld& w, const char* name) {
    return w.component<test::MessageRecorder>(name).floats();
}

TEST(DragJoystick, SendsItsOffsetsEveryFrameInOrder) {
    TestWorld w;
    w.load(scene(kBoth));
    // Two frames give two full rounds of messages: zeros are sent too, with nothing touching the
    // knob.
    w.step(2);
    EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", 0},
                                          {"SetXJoystickVale", 0},
                                          {"SetYJoystickVale", 0},
                                          {"SetXJoystickVale", 0}}));
    EXPECT_EQ(got(w, "Cat"), (Messages{{"CamRotX", 0}, {"CamRotY", 0}, {"CamRotX", 0}, {"CamRotY", 0}}));
}

TEST(DragJoystick, DragOffsetsAreWholePixelsTowardZeroWithinTheRange) {
    struct Case {
        const char* name;
        std::string fields;
        Vec2 drag;  // finger movement in GUI pixels (y down)
        int x, y;
    };
    // Fractions are cut toward zero, so -12.9 gives -12 where rounding down would give -13. The
    // range limits each axis on its own: a drag of (500, -500) ends at (100, 100), not on a circle
    // of radius 100.
    const Case cases[] = {
        {"right and up", kBoth, {30.7f, -45.9f}, 30, 45},
        {"left and down", kBoth, {-12.9f, 7.6f}, -12, -7},
        {"under a pixel", kBoth, {-0.5f, 0.9f}, 0, 0},
        {"beyond the range", kBoth, {500, -500}, 100, 100},
        {"smaller range",
         R"({"player": "Player", "Katapulta": "Cat", "MovementRange": 40})",
         {60, 60},
         40,
         -40},
        {"negative range holds still", R"({"player": "Player", "MovementRange": -5})", {60, 60}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.load(scene(c.fields));
        // The press is 10 px off the pivot on purpose. Offsets count from the knob's rest position
        // and not from the press, or the first case would give 20 instead of 30.
        test::touchDown(w, 0, kRest + Vec2{10, 10});  // anywhere on the knob
        w.step();
        test::touchMove(w, 0, kRest + c.drag);
        // Drops the messages of the press frame, leaving those of the drag.
        heard(w, "Player").clear();
        heard(w, "Cat").clear();
        w.step();
        const DragJoystick& j = w.component<DragJoystick>("Knob");
        EXPECT_EQ(j.offsetX, c.x);
        EXPECT_EQ(j.offsetY, c.y);
        EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", static_cast<float>(c.y)},
                                              {"SetXJoystickVale", static_cast<float>(c.x)}}));
        // The negative range case names no second receiver, so there the Cat must hear nothing.
        // Otherwise it gets the offset divided by 100 whatever the range: 40 px at a range of 40
        // arrive as 0.4, not 1.
        if (c.fields.find("Cat") != std::string::npos)
            EXPECT_EQ(got(w, "Cat"), (Messages{{"CamRotX", c.x / 100.0f}, {"CamRotY", c.y / 100.0f}}));
        else
            EXPECT_TRUE(got(w, "Cat").empty());
        // anchoredPosition counts y upwards like the offsets, so both are simply added to the
        // resting 200.
        EXPECT_EQ(w.component<RectTransform>("Knob").anchoredPosition,
                  (Vec2{200.0f + static_cast<float>(c.x), 200.0f + static_cast<float>(c.y)}))
            << "the knob follows the finger";
    }
}

// Mouse and touch go through the same steps and must give the same result.
TEST(DragJoystick, LettingGoPutsTheKnobBackAndZeroesTheOffsets) {
    for (bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "touch");
        TestWorld w;
        w.load(scene(kBoth));
        mouse ? test::mouseDown(w, kRest) : test::touchDown(w, 0, kRest);
        w.step();
        mouse ? test::mouseMove(w, kRest + Vec2{20, 20}) : test::touchMove(w, 0, kRest + Vec2{20, 20});
        w.step();
        EXPECT_EQ(w.component<DragJoystick>("Knob").offsetX, 20);
        mouse ? test::mouseUp(w, kRest + Vec2{20, 20}) : test::touchUp(w, 0, kRest + Vec2{20, 20});
        heard(w, "Player").clear();
        // The very frame that sees the release already sends zeros; there is no frame with the old
        // offset in between.
        w.step();
        EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", 0}, {"SetXJoystickVale", 0}}));
        EXPECT_EQ(w.component<RectTransform>("Knob").anchoredPosition, (Vec2{200, 200}));
        EXPECT_FALSE(w.component<DragJoystick>("Knob").held());
    }
}

TEST(DragJoystick, ResetSendsZerosAtOnce) {
    TestWorld w;
    w.load(scene(kBoth));
    test::touchDown(w, 0, kRest);
    w.step();
    test::touchMove(w, 0, kRest + Vec2{50, -50});
    w.step();
    heard(w, "Player").clear();
    heard(w, "Cat").clear();
    // The operation is called by name with no step after it, so the messages below were sent by
    // the call itself and not by the next frame.
    w->callOperation(w.component<DragJoystick>("Knob"), "ResetJoysticPos");
    EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", 0}, {"SetXJoystickVale", 0}}));
    EXPECT_EQ(got(w, "Cat"), (Messages{{"CamRotX", 0}, {"CamRotY", 0}}));
    EXPECT_EQ(w.component<RectTransform>("Knob").anchoredPosition, (Vec2{200, 200}));
    // The reset doesn't end the hold. The finger's next move is measured from the rest position
    // again, giving 10 wherever it was before.
    test::touchMove(w, 0, kRest + Vec2{10, 0});
    w.step();
    EXPECT_EQ(w.component<DragJoystick>("Knob").offsetX, 10) << "the finger still holding it steers on";
}

TEST(DragJoystick, OnlyTheFingerThatBeganOnTheKnobMovesIt) {
    TestWorld w;
    w.load(scene(kBoth));
    // A touch belongs to the knob only if it began there, so this one stays without effect even
    // once it lies over the knob.
    test::touchDown(w, 0, {600, 300});  // elsewhere, then slides over the knob
    w.step();
    test::touchMove(w, 0, kRest + Vec2{5, 5});
    w.step();
    EXPECT_FALSE(w.component<DragJoystick>("Knob").held());
    test::touchDown(w, 1, kRest);
    w.step();
    // Finger 2 lands on the knob while finger 1 holds it. Its later move to +40 must leave finger
    // 1's -30 in place.
    test::touchDown(w, 2, kRest + Vec2{5, 0});  // a second finger on the knob
    test::touchMove(w, 1, kRest + Vec2{-30, 0});
    w.step();
    test::touchMove(w, 2, kRest + Vec2{40, 0});
    w.step();
    EXPECT_EQ(w.component<DragJoystick>("Knob").offsetX, -30);
}

TEST(DragJoystick, MovesInScreenPixelsOnAScaledCanvas) {
    TestWorld w;
    w.load(scene(kBoth, R"(, {"type": "CanvasScaler", "fields": {"scaleFactor": 2}})"));
    // Scale 2: the pivot rests at (400, 320).
    const Vec2 rest{400, 320};
    // 200 canvas units from the left and the bottom are 400 px at scale 2, and 720 - 400 = 320
    // from the top.
    EXPECT_EQ(w.component<RectTransform>("Knob").screenPivot(), rest);
    test::touchDown(w, 0, rest);
    w.step();
    test::touchMove(w, 0, rest + Vec2{30, -10});
    w.step();
    // The offset is the finger's 30 screen pixels; counted in canvas units it would be 15. The
    // pivot below moves by the same 30 px, so the knob stays under the finger at this scale too.
    EXPECT_EQ(w.component<DragJoystick>("Knob").offsetX, 30);
    EXPECT_EQ(w.component<DragJoystick>("Knob").offsetY, 10);
    EXPECT_EQ(w.component<RectTransform>("Knob").screenPivot(), (rest + Vec2{30, -10}));
}

TEST(DragJoystick, SwitchedOffWhileHeldItStopsSteering) {
    TestWorld w;
    w.load(scene(kBoth));
    test::touchDown(w, 0, kRest);
    w.step();
    test::touchMove(w, 0, kRest + Vec2{60, 0});
    w.step();
    w.object("Knob").setActive(false);
    test::touchUp(w, 0, kRest + Vec2{60, 0});  // the release never reaches it
    w.step();
    // Back on, the knob must not go on from the hold it had when it was switched off: with the
    // release missed, nothing else would end that hold.
    w.object("Knob").setActive(true);
    heard(w, "Player").clear();
    w.step();
    EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", 0}, {"SetXJoystickVale", 0}}));
    EXPECT_FALSE(w.component<DragJoystick>("Knob").held());
    EXPECT_EQ(w.component<RectTransform>("Knob").anchoredPosition, (Vec2{200, 200}));
}

TEST(DragJoystick, ACloneIsNotHeldByTheOriginalsFinger) {
    TestWorld w;
    w.load(scene(kBoth));
    test::touchDown(w, 0, kRest);
    w.step();
    // Cloned in mid-hold, when the original's state says it is held. The copy must start free, or
    // one finger would steer two knobs.
    GameObject& clone = w->instantiate(w.object("Knob"), &w.object("Canvas").transform());
    EXPECT_TRUE(w.component<DragJoystick>("Knob").held());
    EXPECT_FALSE(clone.getComponent<DragJoystick>()->held());
}

TEST(DragJoystick, ObjectsWithoutReceiversAreNotAnError) {
    TestWorld w;
    w.load(
        R"({"objects": [{"name": "Rock"}, {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Knob", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                        {"type": "DragJoystick", "fields": {"player": "Rock"}}]}]}]})");
    // The Rock has no component that listens for the messages. Three frames of sending to it must
    // leave the log empty.
    w.step(3);
    EXPECT_TRUE(w.log().lines().empty());

    TestWorld bare;
    bare.load(R"({"objects": [{"name": "Knob", "components": [{"type": "DragJoystick"}]}]})");
    // A missing RectTransform, by contrast, is reported, and already on loading: no step has run.
    EXPECT_TRUE(bare.logged("DragJoystick on 'Knob' needs a RectTransform"));
}

// The keyboard on a desktop: arrows or WASD hold the knob at the full range, as a finger would.
TEST(DragJoystick, TheArrowKeysAndWasdHoldTheKnobAtTheFullRangeUntilLetGo) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        int x, y;
    };
    // Each axis adds up its own keys: left and right together give 0 while up still gives 100. Two
    // keys on different axes reach the full range on both, with no shortening of the diagonal. The
    // arrows and WASD may be mixed, as in left with S.
    const Case cases[] = {
        {"up", {KeyCode::UpArrow}, 0, 100},
        {"W and D", {KeyCode::W, KeyCode::D}, 100, 100},
        {"left and down", {KeyCode::LeftArrow, KeyCode::S}, -100, -100},
        {"A", {KeyCode::A}, -100, 0},
        {"opposite keys cancel", {KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow}, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        w.load(scene(kBoth));
        w.step();
        for (KeyCode k : c.keys) test::input(w).setKey(k, true);
        heard(w, "Player").clear();
        heard(w, "Cat").clear();
        w.step();
        EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", static_cast<float>(c.y)},
                                              {"SetXJoystickVale", static_cast<float>(c.x)}}));
        EXPECT_EQ(got(w, "Cat"), (Messages{{"CamRotX", c.x / 100.0f}, {"CamRotY", c.y / 100.0f}}));
        EXPECT_EQ(w.component<RectTransform>("Knob").anchoredPosition,
                  (Vec2{200.0f + static_cast<float>(c.x), 200.0f + static_cast<float>(c.y)}));
        // With the keys up again, one step is enough to send zeros and bring the knob home.
        for (KeyCode k : c.keys) test::input(w).setKey(k, false);
        heard(w, "Player").clear();
        w.step();
        EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", 0}, {"SetXJoystickVale", 0}}));
        EXPECT_EQ(w.component<RectTransform>("Knob").anchoredPosition, (Vec2{200, 200})) << "back at rest";
    }
}

TEST(DragJoystick, AFingerOnTheKnobSteersAloneWhileKeysAreHeld) {
    TestWorld w;
    w.load(scene(R"({"player": "Player", "MovementRange": 60})"));
    // The key stays down for the whole test, so whatever the finger sends below is sent in spite
    // of it.
    test::input(w).setKey(KeyCode::UpArrow, true);
    w.step();
    EXPECT_EQ(w.component<DragJoystick>("Knob").offsetY, 60) << "the keys use the designer's range";
    // 60 px above rest, since GUI y counts downwards. The press alone sets no offset, which is why
    // y falls from 60 to 0 although the finger is up there.
    test::touchDown(w, 0, kRest + Vec2{0, -60});  // on the knob where the keys put it
    w.step();
    EXPECT_EQ(w.component<DragJoystick>("Knob").offsetY, 0) << "the finger takes over at once";
    // Measured from the rest position this is 25 right and 10 up. Measured from the press it would
    // have been 50 down.
    test::touchMove(w, 0, kRest + Vec2{25, -10});
    heard(w, "Player").clear();
    w.step();
    EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", 10}, {"SetXJoystickVale", 25}}))
        << "exactly what the finger sends, not the held key";
    test::touchUp(w, 0, kRest + Vec2{25, -10});
    w.step();
    heard(w, "Player").clear();
    // The step before this one takes in the release; this is the first whole frame without a
    // finger, and the one that is checked.
    w.step();
    EXPECT_EQ(got(w, "Player"), (Messages{{"SetYJoystickVale", 60}, {"SetXJoystickVale", 0}}))
        << "the key still held steers again once the finger lets go";
}

}  // namespace
}  // namespace wf
