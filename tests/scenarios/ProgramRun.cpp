/*
 * Turns a scripted list of touches into a JSON timeline, runs the program in-process on it, and
 * answers questions from the trace it leaves. Touches collects events in call order, play() writes
 * them to the run's folder, and both play functions end in run(), which fills trace_ and err_. The
 * queries scan trace_ without changing it, so they find nothing until a run has finished.
 */
#include "tests/scenarios/ProgramRun.h"

#include "app/Program.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace wf::scenario {

namespace fs = std::filesystem;

// Loads the scene into a temporary world just to measure the layout, so the result is a plain
// point that outlives it. Each call loads the scene again, so keep the result when several touches
// need it.
Vec2 uiCentre(int buildIndex, const std::string& objectName) {
    TestWorld w;
    w.loadGame("game.json", buildIndex);
    const Ref<RectTransform> rt = w.object(objectName).getComponent<RectTransform>();
    if (!rt) throw std::runtime_error("'" + objectName + "' is not a UI element");
    const Rect r = rt->screenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Events are appended in call order and not sorted by `t`. The list in "pos" starts with a number,
// so it becomes a JSON array, while the outer pairs, each starting with a string, become an
// object.
Touches& Touches::down(double t, int finger, Vec2 at) {
    events_.push_back({{"type", "touchBegin"}, {"t", t}, {"id", finger}, {"pos", {at.x, at.y}}});
    return *this;
}

Touches& Touches::move(double t, int finger, Vec2 to) {
    events_.push_back({{"type", "touchMove"}, {"t", t}, {"id", finger}, {"pos", {to.x, to.y}}});
    return *this;
}

Touches& Touches::up(double t, int finger) {
    events_.push_back({{"type", "touchEnd"}, {"t", t}, {"id", finger}});
    return *this;
}

// The release is appended straight after the press, so a later call with a time inside the hold
// lands behind it in the list.
Touches& Touches::tap(double t, int finger, Vec2 at, double hold) {
    return down(t, finger, at).up(t + hold, finger);
}

Touches& Touches::event(Json e) {
    events_.push_back(std::move(e));
    return *this;
}

// Two events with the same `t`, position before rotation. Only yaw is given; pitch and roll are
// set to 0.
Touches& Touches::place(double t, const std::string& object, Vec3 position, float yaw) {
    auto set = [&](const char* field, Vec3 v) {
        return Json{{"type", "set"},    {"t", t},
                    {"object", object}, {"component", "Transform"},
                    {"field", field},   {"value", {v.x, v.y, v.z}}};
    };
    return event(set("position", position)).event(set("eulerAngles", {0, yaw, 0}));
}

std::string Touches::json() const {
    return Json{{"origin", "topLeft"}, {"events", events_}}.dump(2);
}

// dir_ is taken from folder_, so folder_ must stay declared first in the class.
ProgramRun::ProgramRun(const std::string& name) : folder_(name), dir_(folder_.path()) {}

ProgramRun::~ProgramRun() = default;

int ProgramRun::play(const Touches& touches, double seconds, const std::vector<std::string>& watches,
                     const std::vector<std::string>& extra) {
    const fs::path input = dir_ / "input.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before run()
    // passes the path on.
    std::ofstream(input) << touches.json();
    return run(input.string(), seconds, watches, extra);
}

int ProgramRun::playFile(const std::string& timelineFile, double seconds,
                         const std::vector<std::string>& watches, const std::vector<std::string>& extra) {
    return run(timelineFile, seconds, watches, extra);
}

int ProgramRun::run(const std::string& timelineFile, double seconds, const std::vector<std::string>& watches,
                    const std::vector<std::string>& extra) {
    const fs::path tracePath = dir_ / "trace.jsonl";
    // Seconds become the nearest whole number of frames: 25 s gives 1500, and 0.51 s gives 30.6,
    // so 31.
    std::vector<std::string> args = {"--game",
                                     TestWorld::contentPath("game.json"),
                                     "--headless",
                                     "--frames",
                                     std::to_string(std::lround(seconds * kFrameRate)),
                                     "--input",
                                     timelineFile,
                                     "--trace",
                                     tracePath.string(),
                                     "--data-dir",
                                     (dir_ / "data").string()};
    for (const std::string& w : watches) {
        args.push_back("--watch");
        args.push_back(w);
    }
    args.insert(args.end(), extra.begin(), extra.end());

    std::ostringstream out, err;
    const int code = runProgram(args, out, err);
    err_ = err.str();
    // A second run on the same object replaces the earlier trace instead of adding to it.
    trace_.clear();
    std::ifstream in(tracePath);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) trace_.push_back(Json::parse(line));
    return code;
}

std::vector<Json> ProgramRun::events(const std::string& kind) const {
    std::vector<Json> out;
    // A line without an "event" key reads as an empty kind and is passed over.
    for (const Json& e : trace_)
        if (e.value("event", "") == kind) out.push_back(e);
    return out;
}

std::vector<double> ProgramRun::timesOf(const std::string& kind, const std::string& name) const {
    std::vector<double> out;
    for (const Json& e : events(kind))
        if (e["object"] == name) out.push_back(e["time"].get<double>());
    return out;
}

std::vector<int> ProgramRun::sceneLoads() const {
    std::vector<int> out;
    for (const Json& e : events("scene")) out.push_back(e["index"].get<int>());
    return out;
}

std::vector<double> ProgramRun::sceneLoadTimes() const {
    std::vector<double> out;
    for (const Json& e : events("scene")) out.push_back(e["time"].get<double>());
    return out;
}

// Results follow the trace's order, not that of `keys`, and a key listed twice is reported twice.
// Values are dumped as JSON, so the number 1 gives CurrentLevel=1 while a string keeps its quotes.
std::vector<std::string> ProgramRun::storeWrites(const std::vector<std::string>& keys) const {
    std::vector<std::string> out;
    for (const Json& e : events("store")) {
        const std::string key = e["key"].get<std::string>();
        for (const std::string& k : keys)
            if (k == key) out.push_back(key + "=" + e["value"].dump());
    }
    return out;
}

std::vector<std::string> ProgramRun::sounds(const std::string& object, double from, double to) const {
    std::vector<std::string> out;
    for (const Json& e : events("sound")) {
        const double t = e["time"].get<double>();
        // Both ends are included, so a sound exactly on the border of two adjoining ranges counts
        // in both.
        if (e["object"] == object && t >= from && t <= to) out.push_back(e["clip"].get<std::string>());
    }
    return out;
}

std::vector<std::string> ProgramRun::problems() const {
    std::vector<std::string> out;
    // Any level other than "info" counts as a problem, including ones added later.
    for (const Json& e : events("log"))
        if (e["level"] != "info")
            out.push_back(e["level"].get<std::string>() + ": " + e["text"].get<std::string>());
    return out;
}

// Keeps overwriting `value` until a change later than `t`, which relies on the trace being in time
// order. With changes at 0 and 2.0 s, asking for 1.5 gives the first and asking for 2.0 the
// second.
Json ProgramRun::valueAt(const std::string& watch, double t) const {
    Json value;
    for (const Json& e : trace_) {
        if (e.value("event", "") != "watch" || e["watch"] != watch) continue;
        if (e["time"].get<double>() > t) break;
        value = e["value"];
    }
    return value;
}

Vec3 ProgramRun::vecAt(const std::string& watch, double t) const {
    const Json v = valueAt(watch, t);
    // Null, meaning no change yet, fails the array test too, so a misspelt watch throws here
    // instead of giving a zero vector.
    if (!v.is_array() || v.size() != 3)
        throw std::runtime_error(watch + " has no vector value at " + std::to_string(t));
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Only changes inside the range are listed; a value set before `from` and still in force is left
// out, unlike in valueAt().
std::vector<std::pair<double, Json>> ProgramRun::changes(const std::string& watch, double from,
                                                         double to) const {
    std::vector<std::pair<double, Json>> out;
    for (const Json& e : trace_) {
        if (e.value("event", "") != "watch" || e["watch"] != watch) continue;
        const double t = e["time"].get<double>();
        if (t >= from && t <= to) out.emplace_back(t, e["value"]);
    }
    return out;
}

float ProgramRun::highestY(const std::string& watch, double from, double to) const {
    // Returned as it is when the range holds no vector change, as for an object that came to rest
    // before `from`. A check that the height stays below a limit then passes without having
    // measured anything.
    float best = -1e9f;
    for (const auto& [t, v] : changes(watch, from, to))
        if (v.is_array()) best = std::max(best, v[1].get<float>());
    return best;
}

}  // namespace wf::scenario
