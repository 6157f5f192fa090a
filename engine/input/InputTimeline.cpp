#include "engine/input/InputTimeline.h"

#include "engine/core/JsonDepth.h"

#include <nlohmann/json.hpp>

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

using TimelineJson = nlohmann::json;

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

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

/// " (did you mean "x"?)" for the nearest candidate within a few edits, else "".
std::string suggest(std::string_view name, const std::vector<std::string_view>& candidates) {
    const std::string n = lower(name);
    std::string_view best;
    std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
    for (std::string_view c : candidates) {
        const std::size_t d = editDistance(n, lower(c));
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    const std::size_t limit = std::max<std::size_t>(2, n.size() / 3);
    if (best.empty() || bestDistance > limit) return "";
    return " (did you mean \"" + std::string(best) + "\"?)";
}

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

}  // namespace

InputTimelineError::InputTimelineError(std::vector<std::string> errors)
    : std::runtime_error(joinErrors(errors)), errors_(std::move(errors)) {}

// Parsing ----------------------------------------------------------------------

class InputTimeline::Parser {
public:
    explicit Parser(std::string file) : file_(std::move(file)) {}

    InputTimeline run(std::string_view text) {
        InputTimeline timeline;
        if (const std::size_t at = jsonTooDeepAt(text); at != std::string_view::npos) {
            fail("", "nested too deeply at byte " + std::to_string(at) + ": more than " +
                         std::to_string(kMaxJsonDepth) + " levels of lists and objects");
            throw InputTimelineError(errors_);
        }
        TimelineJson root = TimelineJson::parse(text.begin(), text.end(), nullptr, false);
        if (root.is_discarded()) {
            // Parse again with exceptions to learn where the text breaks.
            try {
                const TimelineJson again = TimelineJson::parse(text.begin(), text.end());
                (void)again;
                fail("", "not valid JSON");
            } catch (const TimelineJson::parse_error& e) {
                std::string what = e.what();
                const auto at = what.find("parse error");
                fail("", "not valid JSON: " + (at == std::string::npos ? what : what.substr(at)));
            }
            throw InputTimelineError(errors_);
        }
        if (!root.is_object()) {
            fail("", "a timeline is a JSON object with an \"events\" list");
            throw InputTimelineError(errors_);
        }
        checkMembers(root, "", {"origin", "mouseAsTouch", "events", "comment"});
        if (root.contains("origin")) {
            const TimelineJson& o = root["origin"];
            if (o == "topLeft")
                timeline.topLeft_ = true;
            else if (o != "bottomLeft")
                fail("/origin", "must be \"bottomLeft\" or \"topLeft\"");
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
                if (readEvent(events[i], "/events/" + std::to_string(i), e)) timeline.events_.push_back(e);
            }
        }
        if (!errors_.empty()) throw InputTimelineError(errors_);
        return timeline;
    }

    void fail(const std::string& pointer, const std::string& reason) {
        errors_.push_back(file_ + ": " + (pointer.empty() ? "" : pointer + ": ") + reason);
    }

private:
    enum class SpanRule { Never, Optional, Required };
    struct TypeInfo {
        std::string_view name;
        Type type;
        std::vector<std::string_view> members;
        SpanRule span;
    };

    static const std::vector<TypeInfo>& types() {
        static const std::vector<TypeInfo> t = {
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
        };
        return t;
    }

    void checkMembers(const TimelineJson& obj, const std::string& pointer,
                      const std::vector<std::string_view>& allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find(allowed.begin(), allowed.end(), it.key()) != allowed.end()) continue;
            fail(pointer + "/" + it.key(),
                 "unknown member " + inQuotes(it.key()) + suggest(it.key(), allowed));
        }
    }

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

    bool readEvent(const TimelineJson& j, const std::string& p, Event& e) {
        if (!j.is_object()) {
            fail(p, "an event is a JSON object with a \"type\"");
            return false;
        }
        const std::size_t errorsBefore = errors_.size();

        const TypeInfo* info = nullptr;
        if (require(j, p, "type", "the event type")) {
            std::string name;
            if (readName(j, p, "type", name)) {
                for (const TypeInfo& t : types())
                    if (t.name == name) info = &t;
                if (!info) {
                    std::vector<std::string_view> names;
                    for (const TypeInfo& t : types()) names.push_back(t.name);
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
        checkMembers(j, p, allowed);

        readFields(j, p, e);
        readSpan(j, p, *info, e);
        return errors_.size() == errorsBefore;
    }

    void readFields(const TimelineJson& j, const std::string& p, Event& e) {
        auto readId = [&] {
            long id = 0;
            if (j.contains("id") && readWhole(j, p, "id", id, 0, std::numeric_limits<int>::max()))
                e.id = static_cast<int>(id);
        };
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
                readId();
                readPos("pos", true);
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
                    if (Input::isKeyAxis(e.name) && (v < -1 || v > 1))
                        fail(p + "/value", "must lie in -1…1 for " + inQuotes(e.name));
                    e.value = static_cast<float>(v);
                }
                break;
            }
            case Type::MouseMove:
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

    void readSpan(const TimelineJson& j, const std::string& p, const TypeInfo& info, Event& e) {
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

    std::string file_;
    std::vector<std::string> errors_;
};

InputTimeline InputTimeline::parse(std::string_view text, const std::string& fileName) {
    return Parser(fileName).run(text);
}

InputTimeline InputTimeline::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw InputTimelineError({path + ": cannot read the file: " + std::strerror(errno)});
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw InputTimelineError({path + ": cannot read the file: " + std::strerror(errno)});
    return parse(text.str(), path);
}

// Playing --------------------------------------------------------------------

Vec2 InputTimeline::toInput(const Input& input, Vec2 p) const {
    return topLeft_ ? input.toTopLeft(p) : p;
}

void InputTimeline::feed(Input& input, long frame, double time) {
    if (!configured_) {
        configured_ = true;
        started_.assign(events_.size(), false);
        if (mouseAsTouch_) input.setMouseAsTouch(*mouseAsTouch_);
    }
    // Spans that began in earlier frames move on first; their inputs were down before anything new.
    std::erase_if(active_, [&](Active& a) { return !advance(input, a, frame, time); });

    std::vector<std::size_t> due;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event& e = events_[i];
        if (started_[i]) continue;
        if (e.atFrame ? frame >= e.frame : time + kTimeEpsilon >= e.t) due.push_back(i);
    }
    std::stable_sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        const double ta = events_[a].atFrame ? time : events_[a].t;
        const double tb = events_[b].atFrame ? time : events_[b].t;
        return ta < tb;
    });
    for (std::size_t i : due) {
        started_[i] = true;
        start(input, i, frame, time);
    }
}

bool InputTimeline::finished() const {
    if (!configured_) return events_.empty();
    return active_.empty() && std::all_of(started_.begin(), started_.end(), [](bool s) { return s; });
}

void InputTimeline::start(Input& input, std::size_t index, long frame, double time) {
    const Event& e = events_[index];
    switch (e.type) {
        case Type::TouchBegin:
        case Type::TouchMove: {
            const Vec2 p = toInput(input, *e.pos);
            fingerAt_[e.id] = p;
            if (e.type == Type::TouchBegin)
                input.beginTouch(e.id, p);
            else
                input.moveTouch(e.id, p);
            break;
        }
        case Type::TouchEnd: {
            auto at = fingerAt_.find(e.id);
            const Vec2 p = e.pos ? toInput(input, *e.pos) : at != fingerAt_.end() ? at->second : Vec2{0, 0};
            input.endTouch(e.id, p);
            fingerAt_.erase(e.id);
            break;
        }
        case Type::TouchCancel:
            input.cancelTouch(e.id);
            fingerAt_.erase(e.id);
            break;
        case Type::Drag: {
            const Vec2 p = toInput(input, e.from);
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
            const Vec2 from = mouseAt_.value_or(input.mousePosition());
            Vec2 delta, to;
            if (e.isDelta) {
                delta = topLeft_ ? Vec2{e.pos->x, -e.pos->y} : *e.pos;
                to = from + delta;
            } else {
                to = toInput(input, *e.pos);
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
    }
    if (e.type == Type::Drag || e.type == Type::KeyPress || e.type == Type::ButtonPress ||
        e.type == Type::MousePress || e.type == Type::Axis)
        active_.push_back({index, frame, time});
}

bool InputTimeline::advance(Input& input, Active& a, long frame, double time) {
    const Event& e = events_[a.event];
    if (frame <= a.startFrame) return true;

    // How far through its span the event is (0…1), and whether the span is over.
    bool over = true;
    double fraction = 1;
    const double startTime = e.atFrame ? a.startTime : e.t;
    auto byTime = [&](double endTime) {
        over = time + kTimeEpsilon >= endTime;
        fraction = endTime > startTime ? (time - startTime) / (endTime - startTime) : 1.0;
    };
    auto byFrame = [&](long endFrame) {
        over = frame >= endFrame;
        fraction = endFrame > a.startFrame ? static_cast<double>(frame - a.startFrame) /
                                                 static_cast<double>(endFrame - a.startFrame)
                                           : 1.0;
    };
    switch (e.span) {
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
    const Vec2 from = toInput(input, e.from), to = toInput(input, e.to);
    if (a.reached) {
        input.endTouch(e.id, to);
        fingerAt_.erase(e.id);
        return false;
    }
    const float f = over ? 1.0f : static_cast<float>(std::clamp(fraction, 0.0, 1.0));
    const Vec2 p = over ? to : from + (to - from) * f;
    fingerAt_[e.id] = p;
    input.moveTouch(e.id, p);
    a.reached = over;
    return true;
}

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
            input.clearAxisOverride(e.name);
            break;
        default:
            break;
    }
}

}  // namespace wf
