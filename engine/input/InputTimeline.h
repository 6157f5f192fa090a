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
// Every event has a "type" and exactly one of "t" (seconds of unscaled time, ≥ 0) or
// "frame" (frame number; the first frame is 0). An event is applied in the first frame
// whose start is at or after its time; events due in the same frame apply in order of
// their "t" (frame events count as due at the frame's start), ties in file order.
// Positions are [x, y] in screen pixels. Any object may carry a "comment".
//
//   touchBegin   "pos", "id" (finger id, default 0)
//   touchMove    "pos", "id"
//   touchEnd     "id", "pos" (default: where the finger is)
//   touchCancel  "id"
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
//
// A span gives when a held input ends, by exactly one of "duration" (seconds after the
// start), "frames" (frames after the start), "until" (seconds) or "untilFrame". The end
// comes at the earliest in the frame after the start, so every press lasts a frame at least.
//
// A file with any error is refused whole; each error names the file, the JSON pointer and
// the reason, e.g. "run.json: /events/3/type: unknown event type "keydown" (did you mean "keyDown"?)".

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

#include <cstddef>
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

class InputTimeline {
public:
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
    };
    enum class SpanKind { None, Duration, Frames, Until, UntilFrame };
    struct Event {
        Type type{};
        bool atFrame = false;
        double t = 0;
        long frame = 0;
        int id = 0;
        std::optional<Vec2> pos;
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
    Vec2 toInput(const Input& input, Vec2 p) const;

    std::vector<Event> events_;
    bool topLeft_ = false;
    std::optional<bool> mouseAsTouch_;

    std::vector<bool> started_;
    std::vector<Active> active_;
    std::map<int, Vec2> fingerAt_;
    std::optional<Vec2> mouseAt_;
    bool configured_ = false;
};

}  // namespace wf
