#pragma once
// A scripted input timeline, for headless runs (`--input FILE`) and tests.
//
// The file is JSON:
//
//   {
//     "origin": "bottomLeft",   optional; "topLeft" measures positions in GUI pixels (y down)
//     "mouseAsTouch": false,    optional; mouse button 0 also drives a touch (Input::setMouseAsTouch)
//     "events": [ ... ]
//   }
//
// Every event has a "type" and exactly one of "t" (seconds on the run's clock, ≥ 0) or
// "frame" (frame number). Frames are numbered as the trace numbers them: the start scene
// loads at frame 0 and the first frame run is frame 1. An event is applied at the start of
// the first frame whose number reaches its "frame", or whose clock reaches its "t": the clock
// of frame N is N frame times (the unscaled time the game reads in that frame, and the
// trace's "time" while the time scale is 1), so at 60 frames a second "t": 0.5 is frame 30.
// An event due at frame 0 is applied in frame 1. Events due in the same frame apply in
// order of their "t" (frame events count as due at the frame's clock), ties in file order.
// Positions are [x, y] in screen pixels, from the file's "origin"; an event with positions
// may give its own "origin". Any object may carry a "comment".
//
// Where the effect lands, for an event applied in frame F:
//   - touches, keys, buttons, axes, mouse, wheel, orientation: components see them in frame F
//     (a touch's phase Began or Ended, getKeyDown, getButtonUp…);
//   - a UI button clicks when its finger lifts: a "tap" at frame F clicks in frame F + 1;
//   - "call", "message" and "set" run at the start of frame F, before its start hooks and
//     physics ticks, so what they cause is traced in frame F;
//   - "timeScale" is set at the start of frame F, after frame F's clock has moved on: the
//     new scale times frame F + 1 onwards.
//
//   touchBegin   "pos", "id" (finger id, default 0)
//   touchMove    "pos", "id"
//   touchEnd     "id", "pos" (default: where the finger is)
//   touchCancel  "id"
//   tap          "pos", "id", span (default: lifts the next frame): down and up at one place
//   drag         "from", "to", "id", span (required): touches down at "from", moves in a
//                straight line to reach "to" when the span ends, and lifts the frame after
//   keyDown      "key" (a key name: "a", "1", "space", "left shift", "escape"…)
//   keyUp        "key"
//   keyPress     "key", span (default: let go the next frame)
//   buttonDown   "button" (a named button: "Fire1", "Jump"…)
//   buttonUp     "button"
//   buttonPress  "button", span (default: the next frame)
//   axis         "axis" (a named axis), "value", span (required): the axis reads the value
//                instead of what its keys say (−1…1 for "Horizontal" and "Vertical")
//   mouseMove    "pos" (move the cursor there; the jump from where it was, [0, 0] at
//                start, counts as mouse movement) or "delta" ([dx, dy], also while the cursor is locked)
//   mouseDown    "button" (0 left, 1 right, 2 middle)
//   mouseUp      "button"
//   mousePress   "button", span (default: the next frame)
//   wheel        "steps": a number (vertical, > 0 away from the user) or [x, y]
//   orientation  "value": "portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight",
//                "faceUp", "faceDown" or "unknown"
//   call         "object", "op", optional "component" and "arg": calls the operation on the
//                object's component of that type, or without "component" on its first component
//                that has the operation (`OnEndGame`, `SetNewHeight`, `StartGame`…)
//   message      "object", "name", optional "arg" and "children": sends a named message, which
//                every component of the object with that operation receives ("children": true
//                sends it to the active objects below as well)
//   set          "object", "component", "field", "value": sets a field, written as in a scene;
//                also "enabled" of any component, "active" of "GameObject", and "position",
//                "localPosition", "eulerAngles", "localEulerAngles", "localScale" of "Transform"
//                ([x, y, z]; moving a character controller's object teleports it)
//   timeScale    "value": the time scale, 0 or more (0 stops physics, waits and invocations)
//
// "object" is a name ("Player"), a path of names from a root ("Canvas/Jump Button"), and
// may pick one of several objects of one name by its place in creation order, from 0:
// "Arrow[1]" is the second arrow cloned. Inactive objects are found too. "arg" is written
// as the operation's argument type reads it: a number for float and int, true or false,
// a string, [x, y, z] for a vector, an object name or path (or null) for an object.
// The operation, component and field names, and the argument's type, are checked against
// the registry when the file is read; the object is looked up when the event runs, and
// an object that is not there then is one error line in the log.
//
// A span gives when a held input ends, by exactly one of "duration" (seconds after the
// start), "frames" (frames after the start), "until" (seconds) or "untilFrame". The end
// comes at the earliest in the frame after the start, so every press lasts a frame at least.
//
// A file with any error is refused whole; each error names the file, the JSON pointer and
// the reason, e.g. "run.json: /events/3/type: unknown event type "keydown" (did you mean "keyDown"?)";
// text that is not JSON names the line and column.

#include "engine/core/Field.h"
#include "engine/core/Math.h"
#include "engine/core/Value.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

/// A refused timeline: every error found, each "file: /json/pointer: reason".
class InputTimelineError : public std::runtime_error {
public:
    explicit InputTimelineError(std::vector<std::string> errors);
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::vector<std::string> errors_;
};

/// A scripted call into the game, from a "call", "message", "set" or "timeScale" event; the
/// program carries it out on its world (see the timeline's action handler).
struct TimelineAction {
    enum class Kind { Call, Message, Set, TimeScale };
    Kind kind = Kind::Call;
    std::string where;                     ///< "file: /events/3", to start error lines with
    std::string object;                    ///< name, path or "Name[i]" of the object
    std::string component;                 ///< type name; empty: the first component with the operation
    std::string name;                      ///< operation, message or field
    Value arg;                             ///< the argument, typed as the operation takes it (empty: none)
    std::optional<std::string> argObject;  ///< an object argument, looked up when it runs
    bool children = false;                 ///< a message to the objects below as well
    Json value;                            ///< the value of a "set", as level data
    float timeScale = 1;
};

class InputTimeline {
public:
    using ActionHandler = std::function<void(const TimelineAction&)>;

    /// An empty timeline that feeds nothing.
    InputTimeline() = default;
    /// Reads and checks a timeline file. Throws InputTimelineError.
    static InputTimeline load(const std::string& path);
    /// Checks timeline text; `fileName` is used in error messages. Throws InputTimelineError.
    static InputTimeline parse(std::string_view text, const std::string& fileName);

    /// Applies what is due at frame `frame`, which starts `time` seconds (unscaled) after the run began.
    /// Call once per frame, before Input::beginFrame, with frame and time increasing.
    void feed(Input& input, long frame, double time);
    /// Every event has been applied and every span has ended.
    bool finished() const;
    std::size_t eventCount() const { return events_.size(); }
    /// Receives the calls, messages, field sets and time scales as they come due; without one
    /// they are skipped.
    void setActionHandler(ActionHandler handler) { actions_ = std::move(handler); }
    /// The file's "mouseAsTouch", when it gives one.
    std::optional<bool> mouseAsTouch() const { return mouseAsTouch_; }

private:
    enum class Type {
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        Drag,
        KeyDown,
        KeyUp,
        KeyPress,
        ButtonDown,
        ButtonUp,
        ButtonPress,
        Axis,
        MouseMove,
        MouseDown,
        MouseUp,
        MousePress,
        Wheel,
        Orientation,
        Tap,
        Action,
    };
    enum class SpanKind { None, Duration, Frames, Until, UntilFrame };
    struct Event {
        Type type{};
        bool atFrame = false;
        double t = 0;
        long frame = 0;
        int id = 0;
        std::optional<Vec2> pos;
        std::optional<bool> topLeft;  // the event's own origin
        Vec2 from{0, 0}, to{0, 0};
        bool isDelta = false;
        KeyCode key = KeyCode::None;
        std::string name;  // button or axis
        int mouseButton = 0;
        float value = 0;
        Vec2 steps{0, 0};
        DeviceOrientation orientation = DeviceOrientation::Unknown;
        SpanKind span = SpanKind::None;
        double spanSeconds = 0;
        long spanFrames = 0;
        std::size_t action = 0;  // into actionEvents_
    };
    struct Active {  // a started event with a span
        std::size_t event;
        long startFrame;
        double startTime;
        bool reached = false;  // a drag at its end point, lifting next frame
    };
    class Parser;

    void start(Input& input, std::size_t index, long frame, double time);
    bool advance(Input& input, Active& a, long frame, double time);  // false once the span is over
    void release(Input& input, const Event& e);
    void index();
    Vec2 toInput(const Input& input, const Event& e, Vec2 p) const;

    std::vector<Event> events_;
    std::vector<TimelineAction> actionEvents_;
    // Events by when they are due, so a frame looks only at those whose time has come.
    std::vector<std::size_t> byFrame_, byTime_;
    std::size_t nextByFrame_ = 0, nextByTime_ = 0;
    ActionHandler actions_;
    bool topLeft_ = false;
    std::optional<bool> mouseAsTouch_;

    std::vector<Active> active_;
    std::map<int, Vec2> fingerAt_;
    std::optional<Vec2> mouseAt_;
    bool configured_ = false;
};

}  // namespace wf
