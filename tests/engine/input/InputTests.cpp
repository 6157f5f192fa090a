/*
 * Checks how raw key, mouse, touch and axis input becomes the state that one frame reports. Tests
 * feed events into an Input and then call beginFrame, which takes in what has gathered since the
 * last call; until then the getters still show the old frame. Down and up edges last for one
 * frame, held state lasts until a release, and smoothed axes move by the frame time. Each test
 * builds its own Input, so no state passes between them. Small helpers compare a key's or button's
 * three flags, or step an axis and collect its values.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace wf {
namespace {

// Length of a test frame in seconds. At the axis speed of 3 per second it gives steps of 0.3.
constexpr float kDt = 0.1f;

// The three answers are kept apart because they are independent: a quick tap is down and up in one
// frame without being held at its end.
struct KeyFrame {
    bool down, held, up;
};

// Reads the state of the latest beginFrame, so call it after stepping. The frame number only
// labels a failure.
void expectKey(const Input& in, KeyCode key, KeyFrame want, int frame) {
    EXPECT_EQ(in.getKeyDown(key), want.down) << "frame " << frame;
    EXPECT_EQ(in.getKey(key), want.held) << "frame " << frame;
    EXPECT_EQ(in.getKeyUp(key), want.up) << "frame " << frame;
}

TEST(Input, KeyEdgesOverFrames) {
    Input in;
    in.setKey(KeyCode::Space, true);
    in.beginFrame(kDt);
    expectKey(in, KeyCode::Space, {true, true, false}, 1);
    EXPECT_TRUE(in.anyKey());
    EXPECT_TRUE(in.anyKeyDown());
    in.setKey(KeyCode::Space, true);  // a repeat of the same state is no new press
    // The press edge is gone but the key stays held, although the same state was sent again.
    in.beginFrame(kDt);
    expectKey(in, KeyCode::Space, {false, true, false}, 2);
    EXPECT_FALSE(in.anyKeyDown());
    in.setKey(KeyCode::Space, false);
    in.beginFrame(kDt);
    expectKey(in, KeyCode::Space, {false, false, true}, 3);
    in.beginFrame(kDt);
    expectKey(in, KeyCode::Space, {false, false, false}, 4);
    EXPECT_FALSE(in.anyKey());
}

TEST(Input, TapWithinOneFrameShowsBothEdges) {
    Input in;
    in.setKey(KeyCode::K, true);
    in.setKey(KeyCode::K, false);
    in.beginFrame(kDt);
    // Both edges are reported although the key is already up when the frame begins; only the held
    // flag shows the final state.
    expectKey(in, KeyCode::K, {true, false, true}, 1);
    // And a release and re-press of a held key within one frame shows both edges while held.
    in.setKey(KeyCode::K, true);
    // Makes K a held key in frame 2, so that the release and new press that follow belong to frame
    // 3.
    in.beginFrame(kDt);
    in.setKey(KeyCode::K, false);
    in.setKey(KeyCode::K, true);
    in.beginFrame(kDt);
    expectKey(in, KeyCode::K, {true, true, true}, 3);
}

TEST(Input, StateHoldsUntilNextFrame) {
    Input in;
    // The first frame starts empty, so the events sent next can only show up in the second.
    in.beginFrame(kDt);
    in.setKey(KeyCode::A, true);
    in.setMouseButton(0, true);
    in.addMouseDelta({50, 0});
    in.beginTouch(0, {1, 1});
    EXPECT_FALSE(in.getKey(KeyCode::A));
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(in.touchCount(), 0);
    in.beginFrame(kDt);
    EXPECT_TRUE(in.getKey(KeyCode::A));
    EXPECT_TRUE(in.getMouseButtonDown(0));
    // Mouse button 0 can also be read as a key, from the same event.
    EXPECT_TRUE(in.getKey(KeyCode::Mouse0));
    // The mouse axis is the movement times 0.1, so 50 becomes 5.
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 5.0f);
    EXPECT_EQ(in.touchCount(), 1);
}

TEST(Input, KeyNames) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    const Case cases[] = {
        {"1", KeyCode::Alpha1},
        {"2", KeyCode::Alpha2},
        {"3", KeyCode::Alpha3},
        {"k", KeyCode::K},
        {"K", KeyCode::K},
        {"escape", KeyCode::Escape},
        {"space", KeyCode::Space},
        {"a", KeyCode::A},
        {"z", KeyCode::Z},
        {"up", KeyCode::UpArrow},
        {"right", KeyCode::RightArrow},
        {"left shift", KeyCode::LeftShift},
        {"return", KeyCode::Return},
        {"tab", KeyCode::Tab},
        {"f1", KeyCode::F1},
        {"f12", KeyCode::F12},
        {"[1]", KeyCode::Keypad1},
        {"left ctrl", KeyCode::LeftControl},
        {"mouse 1", KeyCode::Mouse1},
        {"page down", KeyCode::PageDown},
        {"0", KeyCode::Alpha0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(keyFromName(c.name), c.key);
        // A fresh Input per name, so that a key left down by an earlier case cannot answer for
        // this one.
        Input in;
        in.setKey(c.key, true);
        in.beginFrame(kDt);
        EXPECT_TRUE(in.getKeyDown(c.name));
        EXPECT_TRUE(in.getKey(c.name));
    }
    // Each key except value 0 must come back from its own name, which also means that no two of
    // them share a name.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
}

TEST(Input, UnknownNamesLogOnceAndReadNothing) {
    Log log;
    Input in;
    in.setLog(&log);
    in.setKey(KeyCode::Space, true);
    in.beginFrame(kDt);
    // Asks three times, and for the axis through both getters, to show that a repeated mistake is
    // logged once and not in each call.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(in.getAxis("Horizontl"), 0.0f);
        EXPECT_EQ(in.getAxisRaw("Horizontl"), 0.0f);
        EXPECT_FALSE(in.getButton("Fire9"));
        EXPECT_FALSE(in.getKeyDown("spacebar"));
        // A bad index yields a touch with finger id -1, which tells it from a real one.
        EXPECT_EQ(in.getTouch(0).fingerId, -1);
    }
    EXPECT_EQ(log.count("Input axis \"Horizontl\" is not set up"), 1);
    EXPECT_EQ(log.count("Input button \"Fire9\" is not set up"), 1);
    EXPECT_EQ(log.count("Input key named \"spacebar\" is unknown"), 1);
    EXPECT_EQ(log.count("Input touch index 0 is out of range (0 touches)"), 1);
    for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Error);
    // Names are case-sensitive for axes and buttons.
    EXPECT_EQ(in.getAxis("horizontal"), 0.0f);
    // The lower-case name is another unknown name, so it gets its own log line even though
    // "Horizontl" was already reported.
    EXPECT_TRUE(log.contains("Input axis \"horizontal\""));
}

// Starts each frame before reading, so a key set just before the call already counts in the first
// value. The Input keeps its state, and a later call goes on from the last value.
std::vector<float> stepAxis(Input& in, int frames) {
    std::vector<float> values;
    for (int i = 0; i < frames; ++i) {
        in.beginFrame(kDt);
        values.push_back(in.getAxis("Horizontal"));
    }
    return values;
}

void expectValues(const std::vector<float>& got, const std::vector<float>& want) {
    // Leaves this helper when the sizes differ, so that the loop cannot read past the shorter
    // list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "frame " << i;
}

TEST(Input, AxisEasesTowardOneAndFallsBackWithGravity) {
    Input in;
    in.setKey(KeyCode::D, true);
    // Sensitivity 3 per second: 0.3 per 0.1 s frame, then held at 1.
    expectValues(stepAxis(in, 5), {0.3f, 0.6f, 0.9f, 1.0f, 1.0f});
    // The raw value has no easing: it is the plain direction of the held keys.
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 1.0f);
    in.setKey(KeyCode::D, false);
    // Gravity 3 per second back to exactly 0.
    expectValues(stepAxis(in, 5), {0.7f, 0.4f, 0.1f, 0.0f, 0.0f});
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 0.0f);
}

TEST(Input, AxisSnapsToZeroWhenTurningAround) {
    Input in;
    in.setKey(KeyCode::RightArrow, true);
    // Four frames bring the axis to its full 1.
    stepAxis(in, 4);
    in.setKey(KeyCode::RightArrow, false);
    in.setKey(KeyCode::LeftArrow, true);
    // The value drops to 0 and takes its first step the other way in the same frame: 1 becomes
    // -0.3. Easing alone would have given 0.7.
    expectValues(stepAxis(in, 2), {-0.3f, -0.6f});
    EXPECT_EQ(in.getAxisRaw("Horizontal"), -1.0f);
    // Both directions held cancel out and the value falls back.
    in.setKey(KeyCode::D, true);
    expectValues(stepAxis(in, 1), {-0.3f});
    // The left arrow and D cancel to a raw 0, so the eased value moves from -0.6 back toward 0 by
    // one step of 0.3.
    EXPECT_EQ(in.getAxisRaw("Horizontal"), 0.0f);
}

TEST(Input, VerticalAxisKeys) {
    struct Case {
        KeyCode key;
        float raw;
    };
    for (Case c : {Case{KeyCode::W, 1}, Case{KeyCode::UpArrow, 1}, Case{KeyCode::S, -1},
                   Case{KeyCode::DownArrow, -1}}) {
        Input in;
        in.setKey(c.key, true);
        in.beginFrame(kDt);
        EXPECT_EQ(in.getAxisRaw("Vertical"), c.raw) << keyName(c.key);
        EXPECT_NEAR(in.getAxis("Vertical"), 0.3f * c.raw, 1e-6f);
        EXPECT_EQ(in.getAxisRaw("Horizontal"), 0.0f);
        // An axis name also works as a button, and the keys for its negative side press it too.
        EXPECT_TRUE(in.getButton("Vertical"));
    }
}

TEST(Input, MouseAxesReportThisFramesMovement) {
    Input in;
    in.setScreenSize(800, 600);
    in.setMousePosition({10, 20});
    in.addMouseDelta({12, -3});
    // Movements within one frame add up: 12 + 8 and -3 - 2 give (20, -5), which the axes report
    // times 0.1.
    in.addMouseDelta({8, -2});
    in.addScroll({0, 1});
    in.addScroll({0, 2});
    in.beginFrame(kDt);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), -0.5f);
    EXPECT_FLOAT_EQ(in.getAxisRaw("Mouse X"), 2.0f);
    EXPECT_NEAR(in.getAxis("Mouse ScrollWheel"), 0.3f, 1e-6f);
    EXPECT_EQ(in.mouseDelta(), Vec2(20, -5));
    EXPECT_EQ(in.mouseScrollDelta(), Vec2(0, 3));
    EXPECT_EQ(in.mousePosition(), Vec2(10, 20));
    // Positions count y from the bottom, so the top-left form is 600 - 20 = 580. Flipping twice
    // gives the first value back.
    EXPECT_EQ(in.mousePositionTopLeft(), Vec2(10, 580));
    EXPECT_EQ(in.toTopLeft(in.mousePositionTopLeft()), in.mousePosition());
    in.beginFrame(kDt);
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);
    // Movement and scroll belong to one frame and fall back to 0; the position is a state and
    // stays.
    EXPECT_EQ(in.mousePosition(), Vec2(10, 20));
}

struct ButtonFrame {
    bool down, held, up;
};

// Looks buttons up by name, so the same checks serve keys, mouse buttons and axis overrides.
void expectButton(const Input& in, const char* name, ButtonFrame want, const char* step) {
    EXPECT_EQ(in.getButtonDown(name), want.down) << step;
    EXPECT_EQ(in.getButton(name), want.held) << step;
    EXPECT_EQ(in.getButtonUp(name), want.up) << step;
}

TEST(Input, ButtonsFromKeysAndMouse) {
    struct Case {
        const char* button;
        KeyCode input;
    };
    const Case cases[] = {
        {"Fire1", KeyCode::LeftControl}, {"Fire1", KeyCode::Mouse0}, {"Fire2", KeyCode::LeftAlt},
        {"Fire2", KeyCode::Mouse1},      {"Jump", KeyCode::Space},   {"Horizontal", KeyCode::A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " by " + std::string(keyName(c.input)));
        Input in;
        in.setKey(c.input, true);
        in.beginFrame(kDt);
        expectButton(in, c.button, {true, true, false}, "pressed");
        in.beginFrame(kDt);
        expectButton(in, c.button, {false, true, false}, "held");
        in.setKey(c.input, false);
        in.beginFrame(kDt);
        expectButton(in, c.button, {false, false, true}, "released");
        // Another button must stay untouched by this input. Comparing through std::string compares
        // the text; two plain `const char*` would compare addresses.
        EXPECT_FALSE(in.getButton(c.button == std::string("Jump") ? "Fire1" : "Jump"));
    }
}

// The button counts as held while at least one of its inputs is down. Only the first press and the
// last release make an edge, so changing over from mouse to key shows neither.
TEST(Input, ButtonWithTwoInputsHasOnePressAndOneRelease) {
    Input in;
    in.setMouseButton(0, true);
    in.beginFrame(kDt);
    expectButton(in, "Fire1", {true, true, false}, "mouse down");
    in.setKey(KeyCode::LeftControl, true);
    in.beginFrame(kDt);
    expectButton(in, "Fire1", {false, true, false}, "ctrl down while mouse held");
    in.setMouseButton(0, false);
    in.beginFrame(kDt);
    expectButton(in, "Fire1", {false, true, false}, "mouse up while ctrl held");
    in.setKey(KeyCode::LeftControl, false);
    in.beginFrame(kDt);
    expectButton(in, "Fire1", {false, false, true}, "ctrl up");
}

TEST(Input, AxisOverrideWinsOverKeys) {
    Input in;
    ASSERT_TRUE(in.setAxisOverride("Horizontal", -0.5f));
    in.setKey(KeyCode::D, true);
    in.beginFrame(kDt);
    // The override replaces both the eased and the raw value, although D asks for +1.
    EXPECT_EQ(in.getAxis("Horizontal"), -0.5f);
    EXPECT_EQ(in.getAxisRaw("Horizontal"), -0.5f);
    in.beginFrame(kDt);
    // Three frames have passed with D held by the next read, so the hidden easing has reached 3 x
    // 0.3 = 0.9 and not a first step of 0.3.
    in.clearAxisOverride("Horizontal");
    in.beginFrame(kDt);
    // The keys' smoothing went on underneath.
    EXPECT_NEAR(in.getAxis("Horizontal"), 0.9f, 1e-5f);

    Log log;
    Input other;
    other.setLog(&log);
    other.setAxisOverride("Vertical", 7);
    other.setAxisOverride("Mouse X", 7);
    other.beginFrame(kDt);
    // A key axis is limited to 1, while the mouse axis below passes the 7 through unchanged.
    EXPECT_EQ(other.getAxis("Vertical"), 1.0f);
    EXPECT_EQ(other.getAxis("Mouse X"), 7.0f);
    expectButton(other, "Vertical", {true, true, false}, "override on");
    other.clearAxisOverride("Vertical");
    other.beginFrame(kDt);
    // Clearing the override acts like letting go of the button: it shows a release edge in the
    // next frame.
    expectButton(other, "Vertical", {false, false, true}, "override off");
    EXPECT_FALSE(other.setAxisOverride("Sideways", 1));
    EXPECT_TRUE(log.contains("Input axis \"Sideways\" is not set up"));
}

TEST(Input, ReleaseAllLetsGoOfEverything) {
    Input in;
    // Lets the mouse button pressed below also make a touch, so the release has a touch to end as
    // well.
    in.setMouseAsTouch(true);
    in.setKey(KeyCode::W, true);
    in.setMouseButton(0, true);
    in.setButton("Jump", true);
    in.beginFrame(kDt);
    in.releaseAll();
    // The release is taken in by a frame like any other input, so the up edges and the ended touch
    // can still be seen once.
    in.beginFrame(kDt);
    EXPECT_FALSE(in.anyKey());
    EXPECT_TRUE(in.getKeyUp(KeyCode::W));
    EXPECT_TRUE(in.getMouseButtonUp(0));
    expectButton(in, "Jump", {false, false, true}, "released");
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
}

// Lists the phases in the order of the touches, so one comparison checks both how many there are
// and their phases.
std::vector<TouchPhase> phases(const Input& in) {
    std::vector<TouchPhase> p;
    for (const Touch& t : in.touches()) p.push_back(t.phase);
    return p;
}

TEST(Input, TouchPhasesAdvanceOverFrames) {
    Input in;
    in.setScreenSize(800, 600);
    in.beginTouch(0, {100, 200});
    in.beginFrame(kDt);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.getTouch(0).position, Vec2(100, 200));
    EXPECT_EQ(in.getTouch(0).positionTopLeft(600), Vec2(100, 400));
    in.beginFrame(kDt);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(0, 0));
    in.moveTouch(0, {110, 200});
    in.moveTouch(0, {130, 190});
    in.beginFrame(kDt);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    // Two moves in one frame show as one: the change from (100,200) to the last place (130,190).
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(30, -10));
    in.endTouch(0, {135, 190});
    in.beginFrame(kDt);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(0).position, Vec2(135, 190));
    // The end may bring a last movement of its own; it is measured from the place shown in the
    // frame before, 135 - 130 = 5.
    EXPECT_EQ(in.getTouch(0).deltaPosition, Vec2(5, 0));
    in.beginFrame(kDt);
    // An ended touch is listed for one frame and then leaves.
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, TouchesKeepOrderAndCancelLeavesNextFrame) {
    Input in;
    in.beginTouch(3, {1, 1});
    in.beginTouch(1, {2, 2});
    in.beginFrame(kDt);
    in.cancelTouch(3);
    in.beginFrame(kDt);
    ASSERT_EQ(in.touchCount(), 2);
    // Touches stand in the order they began, not in order of finger id.
    EXPECT_EQ(in.getTouch(0).fingerId, 3);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(in.getTouch(1).fingerId, 1);
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Stationary);
    in.beginFrame(kDt);
    ASSERT_EQ(in.touchCount(), 1);
    // With the cancelled touch gone the later one moves up to index 0, so an index does not name
    // the same finger over time; the finger id does.
    EXPECT_EQ(in.getTouch(0).fingerId, 1);
}

TEST(Input, QuickTapsAreNotLost) {
    Input in;
    // Down and up within one frame: Began now, Ended next frame.
    in.beginTouch(0, {5, 5});
    // The end is held back, since a touch shows one phase per frame and its beginning has to be
    // seen first.
    in.endTouch(0, {6, 5});
    in.beginFrame(kDt);
    EXPECT_EQ(phases(in), std::vector<TouchPhase>{TouchPhase::Began});
    // A second tap of the same finger arrives before the first has been shown ended: it waits a frame.
    in.beginTouch(0, {50, 50});
    // Finger 0 still has an ending to show and a new tap waiting, so it is not free.
    EXPECT_EQ(in.freeFingerId(), 1);
    in.beginFrame(kDt);
    EXPECT_EQ(phases(in), std::vector<TouchPhase>{TouchPhase::Ended});
    EXPECT_EQ(in.getTouch(0).position, Vec2(6, 5));
    in.beginFrame(kDt);
    ASSERT_EQ(phases(in), std::vector<TouchPhase>{TouchPhase::Began});
    // The waiting tap keeps its own place and does not inherit the (6, 5) of the first one.
    EXPECT_EQ(in.getTouch(0).position, Vec2(50, 50));
    in.beginFrame(kDt);
    EXPECT_EQ(phases(in), std::vector<TouchPhase>{TouchPhase::Stationary});
}

TEST(Input, FreeFingerIdSkipsLiveAndEndingTouches) {
    Input in;
    EXPECT_EQ(in.freeFingerId(), 0);
    in.beginTouch(0, {});
    // A touch takes its id as soon as it is begun, before any frame has shown it.
    EXPECT_EQ(in.freeFingerId(), 1);
    in.beginTouch(1, {});
    in.beginFrame(kDt);
    in.endTouch(0, {});
    in.beginFrame(kDt);
    EXPECT_EQ(in.freeFingerId(), 2);  // 0 is still listed as ended this frame
    in.beginFrame(kDt);
    // The ended touch has left the list, and the lowest free id is given out again although finger
    // 1 is still down.
    EXPECT_EQ(in.freeFingerId(), 0);
}

TEST(Input, BadFrameTimeCountsAsZero) {
    Input in;
    in.setKey(KeyCode::D, true);
    in.beginFrame(-1);
    // A NaN step must not get into the eased value, where every later sum would be NaN as well.
    in.beginFrame(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
    // Both frames still count; only their length is taken as 0, so the axis stays at 0 although D
    // is held.
    EXPECT_EQ(in.frameCount(), 2);
}

}  // namespace
}  // namespace wf
