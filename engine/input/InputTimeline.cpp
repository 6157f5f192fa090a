/*
 * Turns a JSON list of timed input events into calls on Input, in two stages. Parsing checks the
 * events against a table of event types, gathers their faults and throws them together, so a
 * timeline is built whole or not at all. Playing goes through feed, which first moves on the spans
 * already running, such as drags and held keys, and then starts the events now due. index() links
 * the stages by sorting the events into a frame queue and a time queue. feed walks these forward
 * only, so frame and time must not go back between calls.
 */
#include "engine/input/InputTimeline.h"

#include "engine/core/JsonText.h"
#include "engine/core/NearName.h"
#include "engine/core/Registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace wf {

namespace {

using TimelineJson = Json;

// Frame starts are sums of float frame times; an event at t = 0.5 must not slip a frame
// because 25 × 0.02 came out a hair below 0.5.
constexpr double kTimeEpsilon = 1e-6;

std::string joinErrors(const std::vector<std::string>& errors) {
    std::string s;
    for (const std::string& e : errors) {
        if (!s.empty()) s += '\n';
        s += e;
    }
    return s;
}

/// " (did you mean "x"?)" for the nearest candidate within a few edits, else "".
std::string suggest(std::string_view name, const std::vector<std::string_view>& candidates) {
    return didYouMean(std::string(name), std::vector<std::string>(candidates.begin(), candidates.end()), '"');
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

// The base class is built before the member, so the list is still whole when joinErrors reads it
// and is moved into errors_ only afterwards.
InputTimelineError::InputTimelineError(std::vector<std::string> errors)
    : std::runtime_error(joinErrors(errors)), errors_(std::move(errors)) {}

// Parsing ----------------------------------------------------------------------

class InputTimeline::Parser {
public:
    explicit Parser(std::string file) : file_(std::move(file)) {}

    // Bad syntax and a root that is no object throw at once, as there is nothing left to check;
    // later faults are gathered, so one run reports them together. Each text needs a new Parser,
    // since errors_ is not cleared.
    InputTimeline run(std::string_view text) {
        InputTimeline timeline;
        std::string syntax;
        std::optional<TimelineJson> parsed = parseJsonText(text, syntax);
        if (!parsed) {
            fail("", "not valid JSON at " + syntax);
            throw InputTimelineError(errors_);
        }
        const TimelineJson& root = *parsed;
        if (!root.is_object()) {
            fail("", "a timeline is a JSON object with an \"events\" list");
            throw InputTimelineError(errors_);
        }
        checkMembers(root, "", {"origin", "mouseAsTouch", "events", "comment"});
        if (root.contains("origin")) {
            if (auto topLeft = readOrigin(root, "")) timeline.topLeft_ = *topLeft;
        }
        if (root.contains("mouseAsTouch")) {
            if (root["mouseAsTouch"].is_boolean())
                timeline.mouseAsTouch_ = root["mouseAsTouch"].get<bool>();
            else
                fail("/mouseAsTouch", "must be true or false");
        }
        if (!root.contains("events")) {
            fail("/events", "missing: the list of input events");
        } else if (!root["events"].is_array()) {
            fail("/events", "must be a list of input events");
        } else {
            const TimelineJson& events = root["events"];
            for (std::size_t i = 0; i < events.size(); ++i) {
                Event e;
                if (!readEvent(events[i], "/events/" + std::to_string(i), e)) continue;
                if (e.type == Type::Action) {
                    // The size before push_back is the index the action is about to get: with two
                    // actions stored, e.action becomes 2 and the third lands there. readEvent left
                    // the action in action_, so it has to be moved out before the next event is
                    // read.
                    e.action = timeline.actionEvents_.size();
                    timeline.actionEvents_.push_back(std::move(action_));
                }
                timeline.events_.push_back(e);
            }
        }
        // One recorded fault refuses the whole file, so index() and the playing code may rely on
        // what the reading methods demand, such as each touchBegin having a position.
        if (!errors_.empty()) throw InputTimelineError(errors_);
        timeline.index();
        return timeline;
    }

    // Records a fault and goes on; the caller decides whether to return. The file "run.json", the
    // pointer "/events/3/t" and the reason "must not be negative" give "run.json: /events/3/t:
    // must not be negative". An empty pointer stands for the whole document and is left out with
    // its colon.
    void fail(const std::string& pointer, const std::string& reason) {
        errors_.push_back(file_ + ": " + (pointer.empty() ? "" : pointer + ": ") + reason);
    }

private:
    // Never makes the span members unknown ones for that event, Optional lets the event end on the
    // next frame when none is given, and Required makes their absence an error.
    enum class SpanRule { Never, Optional, Required };
    struct EventKind {
        std::string_view name;
        Type type;
        std::vector<std::string_view> members;
        SpanRule span;
        TimelineAction::Kind action = TimelineAction::Kind::Call;  // for Type::Action
    };

    // A row's members are what the event may hold besides the common ones, which readEvent adds. A
    // new type also needs a case in readFields and in start and, if it lasts, a place in the list
    // at the end of start and an ending in release or advance.
    static const std::vector<EventKind>& types() {
        static const std::vector<EventKind> t = {
            {"touchBegin", Type::TouchBegin, {"id", "pos"}, SpanRule::Never},
            {"touchMove", Type::TouchMove, {"id", "pos"}, SpanRule::Never},
            {"touchEnd", Type::TouchEnd, {"id", "pos"}, SpanRule::Never},
            {"touchCancel", Type::TouchCancel, {"id"}, SpanRule::Never},
            {"drag", Type::Drag, {"id", "from", "to"}, SpanRule::Required},
            {"keyDown", Type::KeyDown, {"key"}, SpanRule::Never},
            {"keyUp", Type::KeyUp, {"key"}, SpanRule::Never},
            {"keyPress", Type::KeyPress, {"key"}, SpanRule::Optional},
            {"buttonDown", Type::ButtonDown, {"button"}, SpanRule::Never},
            {"buttonUp", Type::ButtonUp, {"button"}, SpanRule::Never},
            {"buttonPress", Type::ButtonPress, {"button"}, SpanRule::Optional},
            {"axis", Type::Axis, {"axis", "value"}, SpanRule::Required},
            {"mouseMove", Type::MouseMove, {"pos", "delta"}, SpanRule::Never},
            {"mouseDown", Type::MouseDown, {"button"}, SpanRule::Never},
            {"mouseUp", Type::MouseUp, {"button"}, SpanRule::Never},
            {"mousePress", Type::MousePress, {"button"}, SpanRule::Optional},
            {"wheel", Type::Wheel, {"steps"}, SpanRule::Never},
            {"orientation", Type::Orientation, {"value"}, SpanRule::Never},
            {"tap", Type::Tap, {"id", "pos"}, SpanRule::Optional},
            {"call",
             Type::Action,
             {"object", "component", "op", "arg"},
             SpanRule::Never,
             TimelineAction::Kind::Call},
            {"message",
             Type::Action,
             {"object", "name", "arg", "children"},
             SpanRule::Never,
             TimelineAction::Kind::Message},
            {"set",
             Type::Action,
             {"object", "component", "field", "value"},
             SpanRule::Never,
             TimelineAction::Kind::Set},
            {"timeScale", Type::Action, {"value"}, SpanRule::Never, TimelineAction::Kind::TimeScale},
        };
        return t;
    }

    // Members outside the allowed list are refused rather than skipped, so a misspelt "duraton"
    // becomes an error with a suggestion instead of a press that ends too early. Letter case
    // counts.
    void checkMembers(const TimelineJson& obj, const std::string& pointer,
                      const std::vector<std::string_view>& allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
            fail(pointer + "/" + it.key(),
                 "unknown member " + inQuotes(it.key()) + suggest(it.key(), allowed));
        }
    }

    // The caller must know that the key is present, through require or contains. On failure out
    // keeps its old value and the fault is recorded; the same holds for readWhole, readVec2 and
    // readName.
    bool readNumber(const TimelineJson& obj, const std::string& pointer, const char* key, double& out) {
        const TimelineJson& v = obj[key];
        if (!v.is_number() || !std::isfinite(v.get<double>())) {
            fail(pointer + "/" + key, "must be a number");
            return false;
        }
        out = v.get<double>();
        return true;
    }

    bool readWhole(const TimelineJson& obj, const std::string& pointer, const char* key, long& out, long min,
                   long max) {
        const TimelineJson& v = obj[key];
        if (!v.is_number_integer()) {
            fail(pointer + "/" + key, "must be a whole number");
            return false;
        }
        // Compare as floating point so that huge values do not wrap before the range check.
        const double d = v.get<double>();
        if (d < static_cast<double>(min) || d > static_cast<double>(max)) {
            fail(pointer + "/" + key, "must lie in " + std::to_string(min) + "…" + std::to_string(max));
            return false;
        }
        out = v.get<long>();
        return true;
    }

    bool readVec2(const TimelineJson& obj, const std::string& pointer, const char* key, Vec2& out) {
        const TimelineJson& v = obj[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
            !std::isfinite(v[0].get<double>()) || !std::isfinite(v[1].get<double>())) {
            fail(pointer + "/" + key, "must be [x, y], two numbers");
            return false;
        }
        out = Vec2{v[0].get<float>(), v[1].get<float>()};
        return true;
    }

    bool readName(const TimelineJson& obj, const std::string& pointer, const char* key, std::string& out) {
        const TimelineJson& v = obj[key];
        if (!v.is_string()) {
            fail(pointer + "/" + key, "must be a name in quotes");
            return false;
        }
        out = v.get<std::string>();
        return true;
    }

    bool require(const TimelineJson& obj, const std::string& pointer, const char* key,
                 const std::string& what) {
        if (obj.contains(key)) return true;
        fail(pointer + "/" + key, "missing: " + what);
        return false;
    }

    // Returns true only if this event added no error, judged by the length of errors_ before and
    // after, so the helpers need not pass their failures up. The time is checked even when the
    // type is unknown, so both faults show in one run; the other members cannot be checked without
    // a type and are skipped.
    bool readEvent(const TimelineJson& j, const std::string& p, Event& e) {
        if (!j.is_object()) {
            fail(p, "an event is a JSON object with a \"type\"");
            return false;
        }
        const std::size_t errorsBefore = errors_.size();

        const EventKind* info = nullptr;
        if (require(j, p, "type", "the event type")) {
            std::string name;
            if (readName(j, p, "type", name)) {
                for (const EventKind& t : types())
                    if (t.name == name) info = &t;
                if (!info) {
                    std::vector<std::string_view> names;
                    for (const EventKind& t : types()) names.push_back(t.name);
                    fail(p + "/type", "unknown event type " + inQuotes(name) + suggest(name, names));
                }
            }
        }

        const bool hasT = j.contains("t"), hasFrame = j.contains("frame");
        if (hasT && hasFrame) {
            fail(p, "give either \"t\" or \"frame\", not both");
        } else if (hasT) {
            if (readNumber(j, p, "t", e.t) && e.t < 0) fail(p + "/t", "must not be negative");
        } else if (hasFrame) {
            e.atFrame = true;
            readWhole(j, p, "frame", e.frame, 0, std::numeric_limits<int>::max());
        } else {
            fail(p, "missing the event's time: \"t\" (seconds) or \"frame\"");
        }

        if (!info) return false;
        e.type = info->type;
        std::vector<std::string_view> allowed = {"type", "t", "frame", "comment"};
        allowed.insert(allowed.end(), info->members.begin(), info->members.end());
        if (info->span != SpanRule::Never)
            allowed.insert(allowed.end(), {"duration", "frames", "until", "untilFrame"});
        // A drag keeps its points in "from" and "to" instead of "pos", so it has to be named here
        // to be allowed an origin of its own. A touchCancel has no position, so an origin there is
        // an unknown member.
        const bool hasPositions =
            std::find(info->members.begin(), info->members.end(), "pos") != info->members.end() ||
            e.type == Type::Drag;
        if (hasPositions) allowed.push_back("origin");
        checkMembers(j, p, allowed);
        if (hasPositions && j.contains("origin")) e.topLeft = readOrigin(j, p);

        if (e.type == Type::Action)
            readAction(j, p, info->action);
        else
            readFields(j, p, e);
        readSpan(j, p, *info, e);
        return errors_.size() == errorsBefore;
    }

    // The lambdas write to e only when a value can be read in the right form. After a fault e may
    // be half filled, which does no harm because readEvent then returns false and run leaves the
    // event out.
    void readFields(const TimelineJson& j, const std::string& p, Event& e) {
        auto readId = [&] {
            long id = 0;
            if (j.contains("id") && readWhole(j, p, "id", id, 0, std::numeric_limits<int>::max()))
                e.id = static_cast<int>(id);
        };
        // Leaves e.pos empty when the position is optional and absent; for a touchEnd, start takes
        // that to mean where the finger last was.
        auto readPos = [&](const char* key, bool required) {
            if (required && !require(j, p, key, "the position [x, y] in pixels")) return;
            Vec2 v;
            if (j.contains(key) && readVec2(j, p, key, v)) e.pos = v;
        };
        auto readKey = [&] {
            std::string name;
            if (!require(j, p, "key", "the key name") || !readName(j, p, "key", name)) return;
            if (auto k = keyFromName(name)) {
                e.key = *k;
                return;
            }
            std::vector<std::string_view> names;
            for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
                names.push_back(keyName(static_cast<KeyCode>(k)));
            fail(p + "/key", "unknown key " + inQuotes(name) + suggest(name, names));
        };
        // Input would log an unknown name only while playing; here it is refused when the file is
        // read. The match is exact, letter case included: "Jump" passes and "jump" does not.
        auto readNamed = [&](const char* key, const std::vector<std::string_view>& known, const char* what) {
            std::string name;
            if (!require(j, p, key, std::string("the ") + what + " name") || !readName(j, p, key, name))
                return;
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                fail(p + "/" + key,
                     std::string("unknown ") + what + " " + inQuotes(name) + suggest(name, known));
                return;
            }
            e.name = name;
        };
        auto readMouseButton = [&] {
            long b = 0;
            if (require(j, p, "button", "the mouse button: 0 left, 1 right, 2 middle") &&
                readWhole(j, p, "button", b, 0, kMouseButtonCount - 1))
                e.mouseButton = static_cast<int>(b);
        };

        switch (e.type) {
            case Type::TouchBegin:
            case Type::TouchMove:
            case Type::Tap:
                readId();
                readPos("pos", true);
                break;
            case Type::Action:
                break;
            case Type::TouchEnd:
                readId();
                readPos("pos", false);
                break;
            case Type::TouchCancel:
                readId();
                break;
            case Type::Drag:
                readId();
                if (require(j, p, "from", "the start position [x, y]")) readVec2(j, p, "from", e.from);
                if (require(j, p, "to", "the end position [x, y]")) readVec2(j, p, "to", e.to);
                break;
            case Type::KeyDown:
            case Type::KeyUp:
            case Type::KeyPress:
                readKey();
                break;
            case Type::ButtonDown:
            case Type::ButtonUp:
            case Type::ButtonPress:
                readNamed("button", Input::buttonNames(), "button");
                break;
            case Type::Axis: {
                readNamed("axis", Input::axisNames(), "axis");
                double v = 0;
                if (require(j, p, "value", "the axis value") && readNumber(j, p, "value", v)) {
                    // The name has to be read first, since the range depends on it: 1.5 is refused
                    // for "Horizontal", where Input would clamp it to 1, but accepted for "Mouse
                    // X".
                    if (Input::isKeyAxis(e.name) && (v < -1 || v > 1))
                        fail(p + "/value", "must lie in -1…1 for " + inQuotes(e.name));
                    e.value = static_cast<float>(v);
                }
                break;
            }
            case Type::MouseMove:
                // Equal answers mean both members or neither, and either is a fault. After this
                // e.pos holds a point or a movement, and isDelta tells start which.
                if (j.contains("pos") == j.contains("delta")) {
                    fail(p, "give either \"pos\" or \"delta\"");
                } else if (j.contains("delta")) {
                    e.isDelta = true;
                    Vec2 d;
                    if (readVec2(j, p, "delta", d)) e.pos = d;
                } else {
                    readPos("pos", true);
                }
                break;
            case Type::MouseDown:
            case Type::MouseUp:
            case Type::MousePress:
                readMouseButton();
                break;
            case Type::Wheel:
                if (!require(j, p, "steps", "the wheel steps")) break;
                if (j["steps"].is_array()) {
                    readVec2(j, p, "steps", e.steps);
                } else {
                    double y = 0;
                    if (readNumber(j, p, "steps", y)) e.steps = Vec2{0, static_cast<float>(y)};
                }
                break;
            case Type::Orientation: {
                std::string name;
                if (!require(j, p, "value", "the device orientation") || !readName(j, p, "value", name))
                    break;
                if (auto o = deviceOrientationFromName(name)) {
                    e.orientation = *o;
                } else {
                    std::vector<std::string_view> names;
                    for (int o = 0; o <= static_cast<int>(DeviceOrientation::FaceDown); ++o)
                        names.push_back(deviceOrientationName(static_cast<DeviceOrientation>(o)));
                    fail(p + "/value", "unknown device orientation " + inQuotes(name) + suggest(name, names));
                }
                break;
            }
        }
    }

    // spanSeconds and spanFrames each have two meanings, told apart by e.span: a length for
    // Duration and Frames, an end point for Until and UntilFrame.
    void readSpan(const TimelineJson& j, const std::string& p, const EventKind& info, Event& e) {
        if (info.span == SpanRule::Never) return;
        const char* keys[] = {"duration", "frames", "until", "untilFrame"};
        int given = 0;
        for (const char* k : keys) given += j.contains(k) ? 1 : 0;
        if (given > 1) {
            fail(p, "give only one of \"duration\", \"frames\", \"until\" and \"untilFrame\"");
            return;
        }
        if (given == 0) {
            if (info.span == SpanRule::Required)
                fail(p, "missing how long it lasts: \"duration\", \"frames\", \"until\" or \"untilFrame\"");
            return;
        }
        if (j.contains("duration")) {
            e.span = SpanKind::Duration;
            if (readNumber(j, p, "duration", e.spanSeconds) && e.spanSeconds < 0)
                fail(p + "/duration", "must not be negative");
        } else if (j.contains("frames")) {
            e.span = SpanKind::Frames;
            readWhole(j, p, "frames", e.spanFrames, 0, std::numeric_limits<int>::max());
        } else if (j.contains("until")) {
            // Start and end can be compared here only when both are times or both are frames. For
            // an event placed by frame and ended by time, or the reverse, the order is known only
            // while playing; advance then treats an end already behind as reached on the next
            // frame.
            e.span = SpanKind::Until;
            if (readNumber(j, p, "until", e.spanSeconds) && !e.atFrame && e.spanSeconds < e.t)
                fail(p + "/until", "must not come before \"t\"");
        } else {
            e.span = SpanKind::UntilFrame;
            if (readWhole(j, p, "untilFrame", e.spanFrames, 0, std::numeric_limits<int>::max()) &&
                e.atFrame && e.spanFrames < e.frame)
                fail(p + "/untilFrame", "must not come before \"frame\"");
        }
    }

    // Gives true for top-left, false for bottom-left and nothing for a fault. An event without an
    // origin keeps e.topLeft empty, which lets toInput fall back on the file's.
    std::optional<bool> readOrigin(const TimelineJson& obj, const std::string& p) {
        const TimelineJson& o = obj["origin"];
        if (o == "topLeft") return true;
        if (o == "bottomLeft") return false;
        fail(p + "/origin", "must be \"bottomLeft\" or \"topLeft\"");
        return std::nullopt;
    }

    static std::string suggestAmong(std::string_view name, const std::vector<std::string>& names) {
        std::vector<std::string_view> views(names.begin(), names.end());
        return suggest(name, views);
    }

    static std::vector<const ::wf::TypeInfo*> componentTypes() {
        std::vector<const ::wf::TypeInfo*> out;
        for (const ::wf::TypeInfo* t : Registry::instance().all())
            if (!t->isRecord && !t->isEnum) out.push_back(t);
        return out;
    }

    // Returns null only after recording an error, so callers can give up without adding one. A
    // record or an enum of that name counts as unknown.
    const ::wf::TypeInfo* componentType(const std::string& name, const std::string& pointer) {
        const ::wf::TypeInfo* t = Registry::instance().find(name);
        if (t && !t->isRecord && !t->isEnum) return t;
        std::vector<std::string> names;
        for (const ::wf::TypeInfo* c : componentTypes()) names.push_back(c->name);
        fail(pointer, "unknown component " + inQuotes(name) + suggestAmong(name, names));
        return nullptr;
    }

    /// Every registered operation of that name, one per component type that has it.
    static std::vector<const OperationInfo*> operationsNamed(const std::string& name) {
        std::vector<const OperationInfo*> out;
        for (const ::wf::TypeInfo* t : componentTypes())
            if (const OperationInfo* op = t->op(name)) out.push_back(op);
        return out;
    }

    static std::vector<std::string> operationNames(const ::wf::TypeInfo* only) {
        std::vector<std::string> names;
        for (const ::wf::TypeInfo* t : componentTypes()) {
            if (only && t != only) continue;
            for (const OperationInfo* op : t->ops()) names.push_back(op->name);
        }
        return names;
    }

    /// The argument as the operation reads it; "value" (or operations that differ) takes any.
    void readArgument(const TimelineJson& j, const std::string& p,
                      const std::vector<const OperationInfo*>& ops, TimelineAction& a) {
        // Boils the operations down to one argument type. With "" and "int", type is "int" and
        // someTakeNone is true, so the argument may be left out but, if given, must be a whole
        // number. With "int" and "float", type becomes "value" and the loose branches at the end
        // decide.
        std::string type;
        bool someTakeNone = false, typesDiffer = false;
        for (const OperationInfo* op : ops) {
            if (op->argument.empty()) {
                someTakeNone = true;
            } else if (type.empty()) {
                type = op->argument;
            } else if (type != op->argument) {
                typesDiffer = true;
            }
        }
        if (typesDiffer) type = "value";
        if (!j.contains("arg")) {
            if (!someTakeNone) fail(p + "/arg", "missing: the argument, " + describeType(type));
            return;
        }
        if (type.empty()) {
            fail(p + "/arg", inQuotes(a.name) + " takes no argument");
            return;
        }
        const TimelineJson& v = j["arg"];
        const std::string at = p + "/arg";
        auto isVec3 = [&] {
            return v.is_array() && v.size() == 3 &&
                   std::all_of(v.begin(), v.end(), [](const TimelineJson& n) {
                       return n.is_number() && std::isfinite(n.get<double>());
                   });
        };
        if (type == "float") {
            if (v.is_number() && std::isfinite(v.get<double>()))
                a.arg = Value(v.get<float>());
            else
                fail(at, "must be a number: " + inQuotes(a.name) + " takes a float");
        } else if (type == "int") {
            // The 0.5 only fills in for values that are not integers, which the next test turns
            // away anyway. The range is tested on the double because 3000000000 is a whole number
            // in JSON but does not fit an int.
            const double d = v.is_number_integer() ? v.get<double>() : 0.5;
            if (v.is_number_integer() && d >= std::numeric_limits<int>::min() &&
                d <= std::numeric_limits<int>::max())
                a.arg = Value(v.get<int>());
            else
                fail(at, "must be a whole number: " + inQuotes(a.name) + " takes an int");
        } else if (type == "bool") {
            if (v.is_boolean())
                a.arg = Value(v.get<bool>());
            else
                fail(at, "must be true or false: " + inQuotes(a.name) + " takes a bool");
        } else if (type == "string") {
            if (v.is_string())
                a.arg = Value(v.get<std::string>());
            else
                fail(at, "must be a string: " + inQuotes(a.name) + " takes a string");
        } else if (type == "Vec3") {
            if (isVec3())
                a.arg = Value(Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
            else
                fail(at, "must be [x, y, z], three numbers: " + inQuotes(a.name) + " takes a Vec3");
        } else if (type == "GameObject") {
            // The object is kept as text in argObject, because no world is at hand while a file is
            // read. null needs no lookup and becomes an empty reference at once; an empty name is
            // refused.
            if (v.is_string() && !v.get<std::string>().empty())
                a.argObject = v.get<std::string>();
            else if (v.is_null())
                a.arg = Value(Ref<GameObject>{});
            else
                fail(at,
                     "must be an object's name or path, or null: " + inQuotes(a.name) + " takes an object");
        } else if (v.is_boolean()) {
            // From here on no fixed type is asked for, so the JSON value picks one, and the order
            // of the tests matters: 3 becomes an int, while 2.5 and 3000000000, which is too big
            // for an int, become floats. null is accepted and leaves a.arg as it was.
            a.arg = Value(v.get<bool>());
        } else if (v.is_number_integer() && v.get<double>() >= std::numeric_limits<int>::min() &&
                   v.get<double>() <= std::numeric_limits<int>::max()) {
            a.arg = Value(v.get<int>());
        } else if (v.is_number() && std::isfinite(v.get<double>())) {
            a.arg = Value(v.get<float>());
        } else if (v.is_string()) {
            a.arg = Value(v.get<std::string>());
        } else if (isVec3()) {
            a.arg = Value(Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
        } else if (!v.is_null()) {
            fail(at, "must be a number, true or false, a string or [x, y, z]");
        }
    }

    static std::string describeType(const std::string& type) {
        if (type == "int") return "a whole number";
        if (type == "float") return "a number";
        if (type == "bool") return "true or false";
        if (type == "string") return "a string";
        if (type == "Vec3") return "[x, y, z]";
        if (type == "GameObject") return "an object's name or path";
        return "a value";
    }

    // Leaves its result in action_, from where run moves it into the timeline. Each return that
    // skips this has an error recorded before it, so readEvent returns false and an action left
    // from an earlier event is not picked up. A new early return must keep to that.
    void readAction(const TimelineJson& j, const std::string& p, TimelineAction::Kind kind) {
        using Kind = TimelineAction::Kind;
        TimelineAction a;
        a.kind = kind;
        a.where = file_ + ": " + p;
        if (kind == Kind::TimeScale) {
            double v = 0;
            if (require(j, p, "value", "the time scale") && readNumber(j, p, "value", v)) {
                if (v < 0) fail(p + "/value", "must not be negative");
                a.timeScale = static_cast<float>(v);
            }
            action_ = std::move(a);
            return;
        }
        if (require(j, p, "object", "the object's name or path") && readName(j, p, "object", a.object) &&
            a.object.empty())
            fail(p + "/object", "must name an object");
        const ::wf::TypeInfo* type = nullptr;
        bool typeGiven = false;
        // A call may leave the component out; a set may not, because its field can only be checked
        // against a known type. typeGiven keeps "left out" apart from "given but wrong", as type
        // is null in both cases.
        if (j.contains("component") || kind == Kind::Set) {
            typeGiven = true;
            if (require(j, p, "component", "the component type") &&
                readName(j, p, "component", a.component)) {
                // An object's own switch is set like a field of it.
                if (kind == Kind::Set && a.component == "GameObject") {
                    readSwitch(j, p, "active", a);
                    action_ = std::move(a);
                    return;
                }
                if (kind == Kind::Set && a.component == "Transform") {
                    readPlacement(j, p, a);
                    action_ = std::move(a);
                    return;
                }
                type = componentType(a.component, p + "/component");
            }
        }
        if (kind == Kind::Call) {
            if (!require(j, p, "op", "the operation's name") || !readName(j, p, "op", a.name)) return;
            std::vector<const OperationInfo*> ops;
            if (typeGiven) {
                if (!type) return;
                if (const OperationInfo* op = type->op(a.name))
                    ops.push_back(op);
                else
                    fail(p + "/op", type->name + " has no operation " + inQuotes(a.name) +
                                        suggestAmong(a.name, operationNames(type)));
            } else {
                // Without a component each component type that has such an operation is a
                // candidate, since what the object carries is not known yet; readArgument then
                // reconciles their argument types.
                ops = operationsNamed(a.name);
                if (ops.empty())
                    fail(p + "/op", "no component has an operation " + inQuotes(a.name) +
                                        suggestAmong(a.name, operationNames(nullptr)));
            }
            if (!ops.empty()) readArgument(j, p, ops, a);
        } else if (kind == Kind::Message) {
            if (!require(j, p, "name", "the message's name") || !readName(j, p, "name", a.name)) return;
            const std::vector<const OperationInfo*> ops = operationsNamed(a.name);
            if (ops.empty())
                fail(p + "/name", "no component has an operation " + inQuotes(a.name) +
                                      suggestAmong(a.name, operationNames(nullptr)));
            else
                readArgument(j, p, ops, a);
            if (j.contains("children")) {
                if (j["children"].is_boolean())
                    a.children = j["children"].get<bool>();
                else
                    fail(p + "/children", "must be true or false");
            }
        } else if (kind == Kind::Set) {
            if (!require(j, p, "field", "the field's name") || !readName(j, p, "field", a.name) || !type)
                return;
            const FieldInfo* f = type->field(a.name);
            // A registered field called "enabled" goes first; only a type without one gets the
            // switch that readSwitch handles.
            if (!f && a.name == "enabled") {
                readSwitch(j, p, "enabled", a);
                action_ = std::move(a);
                return;
            }
            if (!f) {
                std::vector<std::string> names;
                for (const FieldInfo* fi : type->fields()) names.push_back(fi->name);
                fail(p + "/field",
                     type->name + " has no field " + inQuotes(a.name) + suggestAmong(a.name, names));
                return;
            }
            if (!require(j, p, "value", "the field's value")) return;
            a.value = j["value"];
            // Read it once into a fresh component, so that a wrong value is refused with the file.
            if (type->create) {
                // The probe lives only to the end of this block and its field is thrown away; the
                // action keeps the raw JSON. The errors are appended without fail's prefix, as ctx
                // and read were given the file and the pointer. A type without create skips this
                // test.
                std::unique_ptr<Component> probe = type->create();
                ReadContext ctx;
                ctx.file = file_;
                f->type().read(a.value, f->access(probe.get()), ctx, p + "/value");
                errors_.insert(errors_.end(), ctx.errors.begin(), ctx.errors.end());
            }
        }
        action_ = std::move(a);
    }

    /// A "set" of an object's "active" or a component's "enabled": true or false.
    void readSwitch(const TimelineJson& j, const std::string& p, const char* name, TimelineAction& a) {
        if (!require(j, p, "field", "the field's name") || !readName(j, p, "field", a.name)) return;
        if (a.name != name) {
            fail(p + "/field",
                 a.component + " has no field " + inQuotes(a.name) + " (did you mean \"" + name + "\"?)");
            return;
        }
        // A missing value falls through both branches: require has reported it and contains is
        // then false. So a.value is filled only by true or false.
        if (require(j, p, "value", "true or false") && !j["value"].is_boolean())
            fail(p + "/value", "must be true or false");
        else if (j.contains("value"))
            a.value = j["value"];
    }

    /// A "set" of the Transform: one of its vectors, [x, y, z] (angles in degrees).
    void readPlacement(const TimelineJson& j, const std::string& p, TimelineAction& a) {
        static const std::vector<std::string> names = {"position", "localPosition", "eulerAngles",
                                                       "localEulerAngles", "localScale"};
        if (!require(j, p, "field", "the field's name") || !readName(j, p, "field", a.name)) return;
        if (std::find(names.begin(), names.end(), a.name) == names.end()) {
            fail(p + "/field", "Transform has no field " + inQuotes(a.name) + suggestAmong(a.name, names));
            return;
        }
        if (!require(j, p, "value", "[x, y, z]")) return;
        const TimelineJson& v = j["value"];
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](const TimelineJson& n) {
                return n.is_number() && std::isfinite(n.get<double>());
            }))
            fail(p + "/value", "must be [x, y, z], three numbers");
        else
            a.value = v;
    }

    TimelineAction action_;  // the last action event read
    std::string file_;
    std::vector<std::string> errors_;
};

// A parser per call gives each text an empty error list. fileName only labels messages and
// actions, so it need not name a file on disk.
InputTimeline InputTimeline::parse(std::string_view text, const std::string& fileName) {
    return Parser(fileName).run(text);
}

InputTimeline InputTimeline::load(const std::string& path) {
    // Tested first because on some systems a folder opens as a stream and fails only on reading,
    // with a less clear message.
    if (isFolder(path)) throw InputTimelineError({path + ": is a folder, not a timeline file"});
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputTimelineError({path + ": cannot read the file: " + std::strerror(errno)});
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw InputTimelineError({path + ": cannot read the file: " + std::strerror(errno)});
    return parse(text.str(), path);
}

// Playing --------------------------------------------------------------------

Vec2 InputTimeline::toInput(const Input& input, const Event& e, Vec2 p) const {
    // The event's origin wins over the file's. The conversion waits until play because it needs
    // the screen height of the moment: at 720 pixels, y = 20 from the top becomes 700 from the
    // bottom.
    return e.topLeft.value_or(topLeft_) ? input.toTopLeft(p) : p;
}

// Fills two queues with positions in events_, each sorted by its own clock, and rewinds both.
// Stable sorting keeps file order among equal times. Positions, unlike pointers, stay right when
// the timeline is moved, but after any change to events_ this has to run again.
void InputTimeline::index() {
    byFrame_.clear();
    byTime_.clear();
    for (std::size_t i = 0; i < events_.size(); ++i) (events_[i].atFrame ? byFrame_ : byTime_).push_back(i);
    std::stable_sort(byFrame_.begin(), byFrame_.end(),
                     [&](std::size_t a, std::size_t b) { return events_[a].frame < events_[b].frame; });
    std::stable_sort(byTime_.begin(), byTime_.end(),
                     [&](std::size_t a, std::size_t b) { return events_[a].t < events_[b].t; });
    nextByFrame_ = nextByTime_ = 0;
}

// Has to run before Input::beginFrame for the events to show in the same frame. A late call
// catches up: events whose times lie between two calls start together in the second one, in time
// order.
void InputTimeline::feed(Input& input, long frame, double time) {
    if (!configured_) {
        // Applied once, on the first call, so a later change of the setting by other code is not
        // undone every frame. A file without the member leaves the setting alone.
        configured_ = true;
        if (mouseAsTouch_) input.setMouseAsTouch(*mouseAsTouch_);
    }
    // Spans that began in earlier frames move on first; their inputs were down before anything new.
    std::erase_if(active_, [&](Active& a) { return !advance(input, a, frame, time); });

    // Only the events whose time has come: a long timeline costs nothing per frame for the rest.
    std::vector<std::size_t> due;
    // Both queues are sorted, so each walk stops at the first event still to come. Comparing with
    // >= and not == also picks up events whose frame was skipped.
    while (nextByFrame_ < byFrame_.size() && frame >= events_[byFrame_[nextByFrame_]].frame)
        due.push_back(byFrame_[nextByFrame_++]);
    while (nextByTime_ < byTime_.size() && time + kTimeEpsilon >= events_[byTime_[nextByTime_]].t)
        due.push_back(byTime_[nextByTime_++]);
    std::sort(due.begin(), due.end());  // file order, for ties
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        // An event placed by frame counts as happening now. At time 0.5 it follows an event with t
        // = 0.49, even if that one stands later in the file, and ties with t = 0.5, where file
        // order decides.
        const double ta = events_[a].atFrame ? time : events_[a].t;
        const double tb = events_[b].atFrame ? time : events_[b].t;
        return ta < tb;
    });
    for (std::size_t i : due) start(input, i, frame, time);
}

// Running spans count, so the timeline is not finished while a keyPress holds its key or a drag
// its finger. A touchBegin without a touchEnd does not hold it back, and a timeline without events
// is finished from the start.
bool InputTimeline::finished() const {
    return active_.empty() && nextByFrame_ == byFrame_.size() && nextByTime_ == byTime_.size();
}

// Sends the first half of an event to input; for events that last, advance sends the rest in later
// frames. Where e.pos is read without a test, parsing has already refused events that lack it.
void InputTimeline::start(Input& input, std::size_t index, long frame, double time) {
    const Event& e = events_[index];
    switch (e.type) {
        case Type::TouchBegin:
        case Type::TouchMove:
        case Type::Tap: {
            const Vec2 p = toInput(input, e, *e.pos);
            fingerAt_[e.id] = p;
            if (e.type != Type::TouchMove)
                input.beginTouch(e.id, p);
            else
                input.moveTouch(e.id, p);
            break;
        }
        case Type::TouchEnd: {
            // The event's own position comes first, then the finger's last known one, then the
            // bottom-left corner for a finger this timeline has not placed. p is a copy, so the
            // entry can be erased below.
            auto at = fingerAt_.find(e.id);
            const Vec2 p = e.pos                   ? toInput(input, e, *e.pos)
                           : at != fingerAt_.end() ? at->second
                                                   : Vec2{0, 0};
            input.endTouch(e.id, p);
            fingerAt_.erase(e.id);
            break;
        }
        case Type::TouchCancel:
            input.cancelTouch(e.id);
            fingerAt_.erase(e.id);
            break;
        case Type::Drag: {
            const Vec2 p = toInput(input, e, e.from);
            fingerAt_[e.id] = p;
            input.beginTouch(e.id, p);
            break;
        }
        case Type::KeyDown:
        case Type::KeyPress:
            input.setKey(e.key, true);
            break;
        case Type::KeyUp:
            input.setKey(e.key, false);
            break;
        case Type::ButtonDown:
        case Type::ButtonPress:
            input.setButton(e.name, true);
            break;
        case Type::ButtonUp:
            input.setButton(e.name, false);
            break;
        case Type::Axis:
            input.setAxisOverride(e.name, e.value);
            break;
        case Type::MouseMove: {
            // input.mousePosition() changes only in beginFrame, so several moves within one frame
            // must build on mouseAt_: from x = 100, two deltas of 10 give 110 and then 120. Asking
            // input each time would end at 110.
            const Vec2 from = mouseAt_.value_or(input.mousePosition());
            Vec2 delta, to;
            if (e.isDelta) {
                // A movement has no place on the screen, so a top-left origin only turns the sign
                // of y; taking it from the screen height, as for a point, would add the height to
                // the movement.
                delta = e.topLeft.value_or(topLeft_) ? Vec2{e.pos->x, -e.pos->y} : *e.pos;
                to = from + delta;
            } else {
                to = toInput(input, e, *e.pos);
                delta = to - from;
            }
            mouseAt_ = to;
            input.setMousePosition(to);
            input.addMouseDelta(delta);
            break;
        }
        case Type::MouseDown:
        case Type::MousePress:
            input.setMouseButton(e.mouseButton, true);
            break;
        case Type::MouseUp:
            input.setMouseButton(e.mouseButton, false);
            break;
        case Type::Wheel:
            input.addScroll(e.steps);
            break;
        case Type::Orientation:
            input.setDeviceOrientation(e.orientation);
            break;
        case Type::Action:
            // Runs at once, in order with the input events around it. What those reported in this
            // call reaches Input's queries only at beginFrame, so the action still finds the
            // previous frame's input there. With no handler the action is passed over and its
            // event still counts as played.
            if (actions_) actions_(actionEvents_[e.action]);
            break;
    }
    // These types need an ending. They are recorded by index with the frame and time of their
    // start, from which advance measures; a lasting type missing here would stay pressed.
    if (e.type == Type::Drag || e.type == Type::Tap || e.type == Type::KeyPress ||
        e.type == Type::ButtonPress || e.type == Type::MousePress || e.type == Type::Axis)
        active_.push_back({index, frame, time});
}

// Moves one running span on and returns false once it has ended, which makes feed drop it.
bool InputTimeline::advance(Input& input, Active& a, long frame, double time) {
    const Event& e = events_[a.event];
    // Nothing ends in the frame it began in, so Input gets the press and the release in different
    // frames: a tap without a span that starts at frame 10 lifts at frame 11.
    if (frame <= a.startFrame) return true;

    // How far through its span the event is (0…1), and whether the span is over.
    bool over = true;
    double fraction = 1;
    // A duration counts from the t in the file, not from the frame that noticed it: t = 0.5 with a
    // duration of 0.1, picked up at 0.51, ends at 0.6 and not 0.61. An event placed by frame has
    // no t, so the time of its start frame serves.
    const double startTime = e.atFrame ? a.startTime : e.t;
    auto byTime = [&](double endTime) {
        over = time + kTimeEpsilon >= endTime;
        fraction = endTime > startTime ? (time - startTime) / (endTime - startTime) : 1.0;
    };
    auto byFrame = [&](long endFrame) {
        // With a start at frame 10 and 4 frames, frame 11 gives a fraction of 0.25, and frame 14
        // gives 1 and is over. An end at or before the start gives 1 without dividing by zero.
        over = frame >= endFrame;
        fraction = endFrame > a.startFrame ? static_cast<double>(frame - a.startFrame) /
                                                 static_cast<double>(endFrame - a.startFrame)
                                           : 1.0;
    };
    switch (e.span) {
        // Without a span, over stays true and the event ends on the first frame after its start.
        case SpanKind::None:
            break;
        case SpanKind::Duration:
            byTime(startTime + e.spanSeconds);
            break;
        case SpanKind::Until:
            byTime(e.spanSeconds);
            break;
        case SpanKind::Frames:
            byFrame(a.startFrame + e.spanFrames);
            break;
        case SpanKind::UntilFrame:
            byFrame(e.spanFrames);
            break;
    }

    if (e.type != Type::Drag) {
        if (over) release(input, e);
        return !over;
    }
    // Converted afresh each frame, so a change of screen height during the drag is taken into
    // account.
    const Vec2 from = toInput(input, e, e.from), to = toInput(input, e, e.to);
    // The finger rests on the end point for a frame before it lifts: a drag of 2 frames from frame
    // 10 is halfway at 11, arrives at 12 and ends at 13.
    if (a.reached) {
        input.endTouch(e.id, to);
        fingerAt_.erase(e.id);
        return false;
    }
    // The clamp matters when a start was taken up to kTimeEpsilon early and time has not moved
    // since, which puts the fraction just below 0. Once over, the exact end point is used, free of
    // rounding.
    const float f = over ? 1.0f : static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    const Vec2 p = over ? to : from + (to - from) * f;
    fingerAt_[e.id] = p;
    input.moveTouch(e.id, p);
    a.reached = over;
    return true;
}

// Lets go of what start pressed. Drags do not come here, since advance lifts their finger itself.
void InputTimeline::release(Input& input, const Event& e) {
    switch (e.type) {
        case Type::KeyPress:
            input.setKey(e.key, false);
            break;
        case Type::ButtonPress:
            input.setButton(e.name, false);
            break;
        case Type::MousePress:
            input.setMouseButton(e.mouseButton, false);
            break;
        case Type::Axis:
            // Clearing is not the same as setting 0: an override of 0 would go on hiding the keys.
            input.clearAxisOverride(e.name);
            break;
        case Type::Tap: {
            // The tap lifts where it landed, even if a touchMove has moved its finger in the
            // meantime.
            const Vec2 p = toInput(input, e, *e.pos);
            input.endTouch(e.id, p);
            fingerAt_.erase(e.id);
            break;
        }
        default:
            break;
    }
}

}  // namespace wf
