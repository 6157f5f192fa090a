/*
 * Plays JSON input timelines against an Input and checks what it then reports: touches, keys,
 * buttons, axes, mouse and orientation. Most tests go through Player, whose step feeds the
 * timeline with the current frame number and time before beginning the frame, so an assertion
 * after the nth step sees frame n - 1. Further tests hand parse malformed text and compare the
 * messages carried by InputTimelineError, which name the source, a JSON pointer or a line and
 * column, and the reason. The last test reads a timeline from disk.
 */
#include "engine/input/InputTimeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wf {
namespace {

// Times in seconds in the timelines below turn into frames through this step: 0.08 s spans 4
// frames and 0.1 s falls on frame 5. Changing it shifts the frame numbers the tests expect.
constexpr float kTimelineDt = 0.02f;

/// Plays a timeline the way the engine does: feed, then begin the frame, at a fixed frame time.
struct Player {
    Input input;
    InputTimeline timeline;
    long frame = 0;
    // A double that sums a float step, so it drifts slightly below the exact multiples of 0.02.
    // Events given in seconds have to tolerate that.
    double time = 0;

    // The name "run.json" just labels error messages here, as the text is passed in directly. The
    // height of 600 matters to the tests with a top-left origin, where y becomes 600 - y.
    explicit Player(const std::string& json) : timeline(InputTimeline::parse(json, "run.json")) {
        input.setScreenSize(800, 600);
    }
    // Feeding comes first so that the events belong to the frame that beginFrame then opens. The
    // counters advance last: during feed they describe the frame being played, and after step they
    // already describe the next one.
    void step() {
        timeline.feed(input, frame, time);
        input.beginFrame(kTimelineDt);
        ++frame;
        time += kTimelineDt;
    }
};

/// Everything a frame shows, as text, so that whole runs can be compared.
std::string describe(const Input& in) {
    std::ostringstream s;
    for (const Touch& t : in.touches())
        s << "touch " << t.fingerId << ' ' << touchPhaseName(t.phase) << " (" << t.position.x << ','
          << t.position.y << ") d(" << t.deltaPosition.x << ',' << t.deltaPosition.y << ")\n";
    for (std::string_view a : Input::axisNames())
        s << a << '=' << in.getAxis(a) << '/' << in.getAxisRaw(a) << ' ';
    // Three digits per button: pressed this frame, held, released this frame. A press and release
    // within one frame reads 101.
    for (std::string_view b : Input::buttonNames())
        s << b << ':' << in.getButtonDown(b) << in.getButton(b) << in.getButtonUp(b) << ' ';
    // Starts at 1, which leaves out the key code with value 0, and stops before Count, which is
    // the bound and not a key.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        // Idle keys are left out to keep the text short. The down and up checks are needed besides
        // getKey, because a key released in this frame is no longer held but still has something
        // to show.
        if (in.getKey(key) || in.getKeyDown(key) || in.getKeyUp(key))
            s << keyName(key) << ':' << in.getKeyDown(key) << in.getKey(key) << in.getKeyUp(key) << ' ';
    }
    s << "mouse (" << in.mousePosition().x << ',' << in.mousePosition().y << ") wheel "
      << in.mouseScrollDelta().y << ' ' << deviceOrientationName(in.deviceOrientation());
    return s.str();
}

// A copy of what the drag tests compare, kept because the touches of the Input change with the
// next step.
struct TouchSeen {
    TouchPhase phase;
    Vec2 position;
};

// Returns one entry per frame played, empty when no finger is down, so with a fresh Player the
// index is the frame number. It expects finger 2 throughout, which ties it to timelines that use
// that id.
std::vector<std::vector<TouchSeen>> playTouches(Player& p, int frames) {
    std::vector<std::vector<TouchSeen>> seen;
    for (int i = 0; i < frames; ++i) {
        p.step();
        std::vector<TouchSeen> f;
        for (const Touch& t : p.input.touches()) {
            EXPECT_EQ(t.fingerId, 2);
            f.push_back({t.phase, t.position});
        }
        seen.push_back(f);
    }
    return seen;
}

// Checks a drag from (100,100) to (200,140) over 4 frames, which moves by (25,10) a frame. It
// takes six frames in all: Began at the start, four Moved with the last one on the end point, then
// Ended at that same point one frame later. The ASSERT macros return from this helper alone, so
// the calling test carries on after a failure.
void expectDrag(const std::vector<std::vector<TouchSeen>>& seen, int startFrame) {
    const std::vector<TouchSeen> want = {
        {TouchPhase::Began, {100, 100}}, {TouchPhase::Moved, {125, 110}}, {TouchPhase::Moved, {150, 120}},
        {TouchPhase::Moved, {175, 130}}, {TouchPhase::Moved, {200, 140}}, {TouchPhase::Ended, {200, 140}},
    };
    // The extra frame is an empty one after the drag, which shows that the touch disappears once
    // it has ended. The check also guards the indexing below.
    ASSERT_EQ(seen.size(), startFrame + want.size() + 1);
    for (int f = 0; f < startFrame; ++f) EXPECT_TRUE(seen[f].empty()) << "frame " << f;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto& f = seen[startFrame + i];
        ASSERT_EQ(f.size(), 1u) << "frame " << startFrame + i;
        // Comparing names instead of enum values makes a mismatch readable in the test output.
        EXPECT_EQ(touchPhaseName(f[0].phase), touchPhaseName(want[i].phase)) << "frame " << startFrame + i;
        EXPECT_NEAR(f[0].position.x, want[i].position.x, 1e-3f) << "frame " << startFrame + i;
        EXPECT_NEAR(f[0].position.y, want[i].position.y, 1e-3f) << "frame " << startFrame + i;
    }
    EXPECT_TRUE(seen.back().empty());
}

TEST(InputTimeline, DragByFramesGivesBeganMovedEnded) {
    Player p(R"({"events": [
        {"frame": 1, "type": "drag", "id": 2, "from": [100, 100], "to": [200, 140], "frames": 4}]})");
    // Eight frames: frame 0 is empty, 1 to 6 carry the drag and 7 is empty again.
    expectDrag(playTouches(p, 8), 1);
    EXPECT_TRUE(p.timeline.finished());
}

TEST(InputTimeline, DragBySecondsLandsOnTheSameFrames) {
    // 5 × 0.02 s sums to a little under 0.1 s in floats; the drag must still start on frame 5.
    Player p(R"({"events": [
        {"t": 0.1, "type": "drag", "id": 2, "from": [100, 100], "to": [200, 140], "duration": 0.08}]})");
    // Twelve frames: 0 to 4 are empty, 5 to 10 carry the drag and 11 is empty. The 0.08 s duration
    // has to give the same four moves as "frames": 4.
    expectDrag(playTouches(p, 12), 5);
}

TEST(InputTimeline, KeysButtonsAxesMouseAndOrientation) {
    // The events are deliberately not in frame order, and the last one carries a "comment" member,
    // which the parser accepts.
    Player p(R"({"events": [
        {"frame": 0, "type": "keyPress", "key": "k"},
        {"frame": 1, "type": "keyDown", "key": "space"},
        {"frame": 3, "type": "keyUp", "key": "space"},
        {"frame": 2, "type": "buttonPress", "button": "Fire1", "frames": 2},
        {"frame": 1, "type": "axis", "axis": "Horizontal", "value": 0.5, "untilFrame": 3},
        {"frame": 2, "type": "mouseMove", "pos": [300, 200]},
        {"frame": 3, "type": "mouseMove", "delta": [10, -4]},
        {"frame": 3, "type": "mouseDown", "button": 1},
        {"frame": 4, "type": "mouseUp", "button": 1},
        {"frame": 2, "type": "wheel", "steps": -2},
        {"frame": 4, "type": "orientation", "value": "landscapeRight", "comment": "turn the phone"}]})");
    Input& in = p.input;

    p.step();  // frame 0
    // A keyPress without a span lasts one frame: down in frame 0, up in frame 1.
    EXPECT_TRUE(in.getKeyDown("k"));
    p.step();  // frame 1
    EXPECT_TRUE(in.getKeyUp("k"));
    EXPECT_TRUE(in.getKeyDown("space"));
    // The space key also drives the Jump button, so a key event shows up under the button's name
    // too.
    EXPECT_TRUE(in.getButtonDown("Jump"));
    EXPECT_EQ(in.getAxis("Horizontal"), 0.5f);
    // An axis moved off zero by the timeline also counts as a held button of the same name.
    EXPECT_TRUE(in.getButton("Horizontal"));
    p.step();  // frame 2
    EXPECT_TRUE(in.getButtonDown("Fire1"));
    EXPECT_EQ(in.mousePosition(), Vec2(300, 200));
    // Each wheel step is worth 0.1 on the axis, so -2 steps give -0.2.
    EXPECT_NEAR(in.getAxis("Mouse ScrollWheel"), -0.2f, 1e-6f);
    EXPECT_EQ(in.getAxis("Horizontal"), 0.5f);
    p.step();  // frame 3
    EXPECT_TRUE(in.getButton("Fire1"));
    // Mouse axes report a tenth of the pixels moved: 10 gives 1.0 and -4 gives -0.4. The same
    // delta is added to the position set in frame 2, giving (310,196).
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), -0.4f);
    EXPECT_EQ(in.mousePosition(), Vec2(310, 196));
    EXPECT_TRUE(in.getMouseButtonDown(1));
    // Mouse button 1 is bound to Fire2, so one event sets both.
    EXPECT_TRUE(in.getButtonDown("Fire2"));
    EXPECT_TRUE(in.getKeyUp("space"));
    // "untilFrame" is exclusive: the axis holds 0.5 in frames 1 and 2 and is back at zero in frame
    // 3, where its button view reports the release.
    EXPECT_EQ(in.getAxis("Horizontal"), 0.0f);
    EXPECT_TRUE(in.getButtonUp("Horizontal"));
    // Orientation stays Unknown until an event sets it, which happens in frame 4.
    EXPECT_EQ(in.deviceOrientation(), DeviceOrientation::Unknown);
    p.step();  // frame 4
    // Pressed in frame 2 for two frames: down in 2, held in 3, up in 4.
    EXPECT_TRUE(in.getButtonUp("Fire1"));
    EXPECT_TRUE(in.getMouseButtonUp(1));
    EXPECT_EQ(in.deviceOrientation(), DeviceOrientation::LandscapeRight);
    EXPECT_TRUE(p.timeline.finished());
}

TEST(InputTimeline, EventsOfOneFrameApplyInTimeOrder) {
    // Listed up-before-down, but within frame 26 (0.50…0.52 s) the press comes first.
    Player p(R"({"events": [
        {"t": 0.51, "type": "keyUp", "key": "1"},
        {"t": 0.505, "type": "keyDown", "key": "1"}]})");
    // Plays frames 0 to 25. The last of them is fed a time of about 0.50 s, which is still short
    // of 0.505, so neither event is due yet.
    for (int i = 0; i < 26; ++i) p.step();
    EXPECT_FALSE(p.input.getKeyDown("1"));
    // Frame 26 is fed about 0.52 s, by which time both events are due.
    p.step();
    EXPECT_TRUE(p.input.getKeyDown("1"));
    EXPECT_TRUE(p.input.getKeyUp("1"));
    // This is what shows the order. Applied as listed, the release would come first and the press
    // would leave the key held.
    EXPECT_FALSE(p.input.getKey("1"));
}

TEST(InputTimeline, TopLeftPositionsAndMouseAsTouch) {
    // The explicit touch uses id 4 to stay apart from the mouse's touch, which takes finger 0.
    Player p(R"({"origin": "topLeft", "mouseAsTouch": true, "events": [
        {"frame": 0, "type": "touchBegin", "id": 4, "pos": [10, 20]},
        {"frame": 0, "type": "mouseMove", "pos": [50, 100]},
        {"frame": 1, "type": "mouseDown", "button": 0},
        {"frame": 2, "type": "mouseMove", "delta": [0, 10]},
        {"frame": 2, "type": "touchEnd", "id": 4}]})");
    p.step();
    // Moving the mouse with no button down makes no touch, so just finger 4 is there.
    ASSERT_EQ(p.input.touchCount(), 1);
    // A top-left y of 20 on a screen 600 high is 580 from the bottom, which is how touch positions
    // are reported.
    EXPECT_EQ(p.input.getTouch(0).position, Vec2(10, 580));
    EXPECT_EQ(p.input.mousePositionTopLeft(), Vec2(50, 100));
    p.step();
    // Pressing mouse button 0 in frame 1 adds the second touch, listed after the finger that was
    // already down. Its y is 600 - 100 = 500.
    ASSERT_EQ(p.input.touchCount(), 2);
    EXPECT_EQ(p.input.getTouch(1).fingerId, 0);
    EXPECT_EQ(p.input.getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(p.input.getTouch(1).position, Vec2(50, 500));
    p.step();
    EXPECT_EQ(p.input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(p.input.getTouch(0).position, Vec2(10, 580));  // where the finger was
    EXPECT_EQ(p.input.getTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(p.input.getTouch(1).deltaPosition, Vec2(0, -10));  // 10 pixels down the screen
}

TEST(InputTimeline, TapsLiftTheNextFrameAndEventsMayGiveTheirOwnOrigin) {
    // The drag gives no id and so uses finger 0. Its own origin flips its points to (0,600) and
    // (0,500), while the second tap, which names no origin, keeps y = 40 from the bottom.
    Player p(R"({"events": [
        {"frame": 0, "type": "tap", "id": 1, "pos": [10, 20], "origin": "topLeft"},
        {"frame": 2, "type": "tap", "id": 2, "pos": [30, 40], "frames": 2},
        {"frame": 2, "type": "drag", "from": [0, 0], "to": [0, 100], "frames": 1, "origin": "topLeft"}]})");
    // One string per frame, with touches in the order they began and not by id. A tap without a
    // span lifts in the next frame; with "frames": 2 it rests for one frame in between. The final
    // empty string checks that nothing lingers after both fingers lift.
    const std::vector<std::string> want = {"1 began (10,580)",
                                           "1 ended (10,580)",
                                           "2 began (30,40) 0 began (0,600)",
                                           "2 stationary (30,40) 0 moved (0,500)",
                                           "2 ended (30,40) 0 ended (0,500)",
                                           ""};
    for (const std::string& frame : want) {
        p.step();
        std::ostringstream seen;
        // tellp is zero until something has been written, so the separating space goes before
        // later touches only, and a frame without touches yields the empty string.
        for (const Touch& t : p.input.touches())
            seen << (seen.tellp() ? " " : "") << t.fingerId << ' ' << touchPhaseName(t.phase) << " ("
                 << t.position.x << ',' << t.position.y << ')';
        EXPECT_EQ(seen.str(), frame);
    }
    EXPECT_TRUE(p.timeline.finished());
}

TEST(InputTimeline, CallsReachTheActionHandlerInTheirFrameInOrder) {
    // Mixes both kinds of time: "t": 0.0 belongs to frame 0 although it is listed second. The two
    // events of frame 1 are due together and must keep their listed order, 0.5 and then 0.
    Player p(R"({"events": [
        {"frame": 1, "type": "timeScale", "value": 0.5},
        {"t": 0.0, "type": "timeScale", "value": 2},
        {"frame": 1, "type": "timeScale", "value": 0}]})");
    std::vector<std::pair<long, float>> seen;
    // The handler runs inside feed, before step advances p.frame, so the recorded number is the
    // frame being played. It captures locals by reference, so it must not be called after they are
    // gone.
    p.timeline.setActionHandler([&](const TimelineAction& a) { seen.emplace_back(p.frame, a.timeScale); });
    for (int i = 0; i < 3; ++i) p.step();
    // The values 2, 0.5 and 0 are exact in a float, so comparing them with == is sound. Frame 2
    // adds no entry.
    EXPECT_EQ(seen, (std::vector<std::pair<long, float>>{{0, 2}, {1, 0.5f}, {1, 0}}));
}

TEST(InputTimeline, SameTimelineGivesSameStates) {
    // Mixes seconds and frames, overlapping drags and a mouse press, and touch events without an
    // id, so that differences in ordering or rounding between runs would have many places to show.
    const std::string json = R"({"events": [
        {"t": 0.0, "type": "keyPress", "key": "d", "duration": 0.3},
        {"t": 0.1, "type": "keyPress", "key": "w", "until": 0.25},
        {"t": 0.05, "type": "drag", "id": 0, "from": [10, 10], "to": [90, 50], "duration": 0.13},
        {"frame": 3, "type": "drag", "id": 1, "from": [300, 300], "to": [200, 100], "frames": 5},
        {"frame": 2, "type": "mousePress", "button": 0, "frames": 3},
        {"t": 0.07, "type": "mouseMove", "delta": [3, 4]},
        {"frame": 9, "type": "touchBegin", "pos": [1, 2]},
        {"frame": 10, "type": "touchCancel"},
        {"t": 0.2, "type": "wheel", "steps": [1, 0.5]}]})";
    // Each call builds a new Player from the same text, so no input state or timeline position
    // carries over from the first run to the second.
    auto record = [&] {
        Player p(json);
        p.input.setMouseAsTouch(true);
        std::vector<std::string> frames;
        // Covers about 0.5 s. The latest activity, the "d" key held until 0.3 s, ends around frame
        // 15, which leaves quiet frames at the end and lets the timeline finish.
        for (int i = 0; i < 25; ++i) {
            p.step();
            frames.push_back(describe(p.input));
        }
        EXPECT_TRUE(p.timeline.finished());
        return frames;
    };
    const auto first = record();
    const auto second = record();
    // Must hold before the loop, which indexes both runs by the length of the first.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "frame " << i;
    // The run actually does something: the axis rose and fell, touches came and went.
    EXPECT_NE(first[5], first[20]);
}

struct BadCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // characters that GoogleTest allows there.
    const char* name;
    const char* json;
    const char* error;  // one of the reported errors, whole
};

class InputTimelineErrors : public testing::TestWithParam<BadCase> {};

TEST_P(InputTimelineErrors, NameFilePointerAndReason) {
    // The expected message must match one reported error in full, but others may come with it. For
    // example, {"event": []} has an unknown member and also lacks the required "events" list.
    const BadCase& c = GetParam();
    try {
        InputTimeline::parse(c.json, "run.json");
        // FAIL records the failure and returns from the test, so a timeline that parses without an
        // exception cannot pass unnoticed.
        FAIL() << "accepted";
    } catch (const InputTimelineError& e) {
        std::vector<std::string> errors = e.errors();
        // The elements are strings and c.error is a char pointer; std::string's operator==
        // compares their text, not addresses.
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.error), errors.end()) << e.what();
    }
}

// The pointer in a message leads to the offending member, or to where a required one should be.
// Where several members could fill a gap, as with "t" or "frame", or where two conflict, it stops
// at the event itself. Names are case-sensitive: "keydown" is refused with "keyDown" suggested.
// Members are checked per event type, so "duration" is unknown on keyDown though keyPress takes
// it. The lambda at the end turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Table, InputTimelineErrors,
    testing::Values(
        BadCase{"NotObject", R"([1, 2])", "run.json: a timeline is a JSON object with an \"events\" list"},
        BadCase{"NoEvents", R"({})", "run.json: /events: missing: the list of input events"},
        BadCase{"EventsNotList", R"({"events": 3})", "run.json: /events: must be a list of input events"},
        BadCase{"UnknownRootMember", R"({"event": []})",
                "run.json: /event: unknown member \"event\" (did you mean \"events\"?)"},
        BadCase{"BadOrigin", R"({"origin": "center", "events": []})",
                "run.json: /origin: must be \"bottomLeft\" or \"topLeft\""},
        BadCase{"EventNotObject", R"({"events": [1]})",
                "run.json: /events/0: an event is a JSON object with a \"type\""},
        BadCase{"NoType", R"({"events": [{"t": 0}]})", "run.json: /events/0/type: missing: the event type"},
        BadCase{"UnknownType", R"({"events": [{"t": 0, "type": "keydown", "key": "a"}]})",
                "run.json: /events/0/type: unknown event type \"keydown\" (did you mean \"keyDown\"?)"},
        BadCase{"NoTime", R"({"events": [{"type": "keyDown", "key": "a"}]})",
                "run.json: /events/0: missing the event's time: \"t\" (seconds) or \"frame\""},
        BadCase{"BothTimes", R"({"events": [{"t": 1, "frame": 2, "type": "keyDown", "key": "a"}]})",
                "run.json: /events/0: give either \"t\" or \"frame\", not both"},
        BadCase{"NegativeTime", R"({"events": [{"t": -1, "type": "keyDown", "key": "a"}]})",
                "run.json: /events/0/t: must not be negative"},
        BadCase{"FractionalFrame", R"({"events": [{"frame": 1.5, "type": "keyDown", "key": "a"}]})",
                "run.json: /events/0/frame: must be a whole number"},
        BadCase{"UnknownKey", R"({"events": [{"t": 0, "type": "keyDown", "key": "escap"}]})",
                "run.json: /events/0/key: unknown key \"escap\" (did you mean \"escape\"?)"},
        BadCase{"KeyNotString", R"({"events": [{"t": 0, "type": "keyUp", "key": 4}]})",
                "run.json: /events/0/key: must be a name in quotes"},
        BadCase{"UnknownButton", R"({"events": [{"t": 0, "type": "buttonDown", "button": "fire1"}]})",
                "run.json: /events/0/button: unknown button \"fire1\" (did you mean \"Fire1\"?)"},
        BadCase{"UnknownAxis",
                R"({"events": [{"t": 0, "type": "axis", "axis": "Mouse Z", "value": 1, "duration": 1}]})",
                "run.json: /events/0/axis: unknown axis \"Mouse Z\" (did you mean \"Mouse X\"?)"},
        BadCase{"AxisOutOfRange",
                R"({"events": [{"t": 0, "type": "axis", "axis": "Vertical", "value": 2, "duration": 1}]})",
                "run.json: /events/0/value: must lie in -1…1 for \"Vertical\""},
        BadCase{"AxisWithoutSpan",
                R"({"events": [{"t": 0, "type": "axis", "axis": "Vertical", "value": 1}]})",
                "run.json: /events/0: missing how long it lasts: \"duration\", \"frames\", \"until\" or "
                "\"untilFrame\""},
        BadCase{
            "TwoSpans",
            R"({"events": [{"t": 0, "type": "keyPress", "key": "a", "duration": 1, "frames": 2}]})",
            "run.json: /events/0: give only one of \"duration\", \"frames\", \"until\" and \"untilFrame\""},
        BadCase{"SpanOnInstantEvent",
                R"({"events": [{"t": 0, "type": "keyDown", "key": "a", "duration": 1}]})",
                "run.json: /events/0/duration: unknown member \"duration\""},
        BadCase{"MisspeltMember", R"({"events": [{"t": 0, "type": "keyPress", "key": "a", "duraton": 1}]})",
                "run.json: /events/0/duraton: unknown member \"duraton\" (did you mean \"duration\"?)"},
        BadCase{"NegativeDuration",
                R"({"events": [{"t": 0, "type": "keyPress", "key": "a", "duration": -1}]})",
                "run.json: /events/0/duration: must not be negative"},
        BadCase{"UntilBeforeStart", R"({"events": [{"t": 2, "type": "keyPress", "key": "a", "until": 1}]})",
                "run.json: /events/0/until: must not come before \"t\""},
        BadCase{"UntilFrameBeforeStart",
                R"({"events": [{"frame": 5, "type": "keyPress", "key": "a", "untilFrame": 4}]})",
                "run.json: /events/0/untilFrame: must not come before \"frame\""},
        BadCase{"PositionShape", R"({"events": [{"t": 0, "type": "touchBegin", "pos": [1]}]})",
                "run.json: /events/0/pos: must be [x, y], two numbers"},
        BadCase{"MissingPosition", R"({"events": [{"t": 0, "type": "touchMove"}]})",
                "run.json: /events/0/pos: missing: the position [x, y] in pixels"},
        BadCase{"NegativeFinger", R"({"events": [{"t": 0, "type": "touchCancel", "id": -1}]})",
                "run.json: /events/0/id: must lie in 0…2147483647"},
        BadCase{"DragWithoutEnd", R"({"events": [{"t": 0, "type": "drag", "from": [0, 0], "duration": 1}]})",
                "run.json: /events/0/to: missing: the end position [x, y]"},
        BadCase{"MouseButtonRange", R"({"events": [{"t": 0, "type": "mouseDown", "button": 3}]})",
                "run.json: /events/0/button: must lie in 0…2"},
        BadCase{"MouseMoveBoth",
                R"({"events": [{"t": 0, "type": "mouseMove", "pos": [1, 1], "delta": [1, 1]}]})",
                "run.json: /events/0: give either \"pos\" or \"delta\""},
        BadCase{"WheelNotNumber", R"({"events": [{"t": 0, "type": "wheel", "steps": "up"}]})",
                "run.json: /events/0/steps: must be a number"},
        BadCase{"UnknownOrientation",
                R"({"events": [{"t": 0, "type": "orientation", "value": "landscapeleft"}]})",
                "run.json: /events/0/value: unknown device orientation \"landscapeleft\" (did you mean "
                "\"landscapeLeft\"?)"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(InputTimeline, TextThatIsNotJsonSaysLineAndColumn) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"events\": [\n  {\"t\": 0,}\n]}",
         "run.json: not valid JSON at line 2, column 11: syntax error while parsing object key - unexpected "
         "'}'; expected string literal"},
        // Thousands of levels once overflowed the stack inside the parser.
        {"{\"events\": [{\"t\": 0, \"value\": "
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]}]}",
         "run.json: not valid JSON at line 1, column 156: nested too deeply: more than 128 levels of lists "
         "and "
         "objects"},
        // Too large for a double: the library's own error carries no place.
        {"{\"events\": [\n  {\"t\": 8e888, \"type\": \"keyDown\", \"key\": \"a\"}\n]}",
         "run.json: not valid JSON at line 2, column 9: number overflow parsing '8e888'"},
    };
    for (const auto& c : cases) {
        try {
            InputTimeline::parse(c.text, "run.json");
            // Unlike FAIL, this does not return, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const InputTimelineError& e) {
            // Text that cannot be parsed yields a single error, since there are no events to
            // examine. The assertion also protects the index below.
            ASSERT_EQ(e.errors().size(), 1u);
            EXPECT_EQ(e.errors()[0], c.error);
        }
    }
}

TEST(InputTimeline, EveryErrorIsReportedAndNothingLoads) {
    try {
        // The first event is valid, yet parse still throws: one bad event is enough to refuse the
        // whole timeline.
        InputTimeline::parse(R"({"events": [
            {"t": 0, "type": "keyDown", "key": "a"},
            {"t": 0, "type": "keyDown", "key": "nope"},
            {"t": 1, "type": "jump"}]})",
                             "run.json");
        FAIL() << "accepted";
    } catch (const InputTimelineError& e) {
        // Two errors for three events: checking goes on past the first bad event, and the messages
        // keep the order of the list.
        ASSERT_EQ(e.errors().size(), 2u) << e.what();
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the rest of the wording open.
        EXPECT_EQ(e.errors()[0].rfind("run.json: /events/1/key:", 0), 0u);
        EXPECT_EQ(e.errors()[1].rfind("run.json: /events/2/type:", 0), 0u);
        // what() joins the messages with line breaks, so with two errors it must contain at least
        // one.
        EXPECT_NE(std::string(e.what()).find('\n'), std::string::npos);
    }
}

TEST(InputTimeline, LoadsFilesAndNamesTheMissingOne) {
    const std::string path = testing::TempDir() + "wf_input_timeline.json";
    {
        // The enclosing block closes the stream, and so flushes the text to disk, before load
        // opens the file.
        std::ofstream out(path);
        out << R"({"events": [{"frame": 0, "type": "keyDown", "key": "escape"}]})";
    }
    InputTimeline t = InputTimeline::load(path);
    EXPECT_EQ(t.eventCount(), 1u);
    Input in;
    // Feeds by hand instead of through Player, which takes text and not a path. The order is the
    // same: feed for frame 0 at time 0, then beginFrame.
    t.feed(in, 0, 0);
    in.beginFrame(kTimelineDt);
    EXPECT_TRUE(in.getKeyDown(KeyCode::Escape));
    // Cleans up and also sets the stage for the second half, where the same path no longer exists.
    std::remove(path.c_str());

    try {
        InputTimeline::load(path);
        FAIL() << "loaded a missing file";
    } catch (const InputTimelineError& e) {
        // A file that cannot be read is reported with the same exception type as bad content,
        // prefixed with the path given to load.
        EXPECT_EQ(std::string(e.what()).rfind(path + ": cannot read the file", 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace wf
