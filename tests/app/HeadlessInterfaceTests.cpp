// The headless test interface end to end: timeline events that call into the game,
// the watch paths that read it, and what each leaves in the trace, errors included.
#include "app/Program.h"
#include "engine/core/Core.h"
#include "engine/store/StoreModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wf {
namespace {

namespace fs = std::filesystem;

// Runs the headless program in-process through runProgram and checks what timeline events and
// watch options leave in its exit code, error text and JSON trace. The components registered here
// are the targets: an event changes one of their members, a watch path reads that member back, and
// the trace line tells at which frame the change showed. The fixture writes a small game into a
// folder of its own; run() adds the timeline, builds the arguments and parses the trace into a
// RunResult. Tables of cases cover accepted events, refused watches and refused events.
struct ProbeInner {
    int value = 0;
};
// The registered name is part of the tested text: a watch on inner.valeu is reported as a field
// that ProbeInner lacks.
const RecordRegistration<ProbeInner> kInner("ProbeInner", [](auto& t) { WF_FIELDS(t, value); });

// Something to call, set and watch: each operation leaves a mark in a field.
class InterfaceProbe final : public Component {
public:
    float speed = 1;
    // Three elements, so index 3 lies past the end: a watch on list[3] reads null until Append
    // adds a fourth.
    std::vector<int> list{1, 2, 3};
    ProbeInner inner;
    // A watch shows the referenced object's name: null while this is empty, "Lid" once Aim has
    // stored Box/Lid.
    Ref<GameObject> target;
    std::string words;
    Vec3 aimAt{0, 0, 0};
    int pings = 0;
    // Goes up by one in each fixedUpdate, so after physics tick n it equals n and can be compared
    // with the tick number in the trace.
    int ticks = 0;
    // -1 means start() has not run yet; the sample at frame 0 still shows it.
    int storedLevel = -1;

    // Copies the setting once, so the member keeps what the store held when the component started,
    // whatever is written later.
    void start() override { storedLevel = settingsOf(world()).getInt("CurrentLevel"); }
    void fixedUpdate() override { ++ticks; }
    // Applying this twice gives 4 instead of 2, so an event that ran more than once would show in
    // the trace.
    void Double() { speed *= 2; }
    // This and the next three operations differ in parameter type, so that an event's JSON "arg"
    // has to be turned into an int, an object found by path, a string and a Vec3.
    void Append(int v) { list.push_back(v); }
    void Aim(Ref<GameObject> o) { target = o; }
    void Say(std::string s) { words = std::move(s); }
    void Point(Vec3 v) { aimAt = v; }
    void Ping() { ++pings; }
    void Quit() { world().requestQuit(); }
};
// Watches read members from both the field list and the state list. The names given here are the
// ones that events, watch paths and the expected "did you mean" messages use, so renaming one
// breaks those strings.
const Registration<InterfaceProbe> kInterfaceProbe("InterfaceProbe", [](auto& t) {
    WF_FIELDS(t, speed, list, inner, target, words, aimAt);
    WF_STATE(t, pings, ticks, storedLevel);
    WF_OPS(t, Double, Append, Aim, Say, Point, Ping, Quit);
});

// A second receiver of the same message.
class InterfaceEcho final : public Component {
public:
    int pings = 0;
    void Ping() { ++pings; }
};
// Has Ping in common with InterfaceProbe but lacks Double. One message can therefore reach two
// components, while a call of Double aimed at this type has to be refused.
const Registration<InterfaceEcho> kEcho("InterfaceEcho", [](auto& t) {
    WF_STATE(t, pings);
    WF_OPS(t, Ping);
});

// The tests depend on these details: inner.value starts at 4 rather than the default 0, Badge has
// an Image under a CanvasGroup of alpha 0.5, and the second Box starts inactive and is addressed
// as Box[1]. Lid is a child, so its path is Box/Lid.
constexpr const char* kScene = R"({"objects": [
  {"name": "Box", "components": [{"type": "InterfaceProbe", "fields": {"inner": {"value": 4}}},
                                 {"type": "InterfaceEcho"}],
   "children": [{"name": "Lid"}]},
  {"name": "Badge", "components": [{"type": "Image"}, {"type": "CanvasGroup", "fields": {"alpha": 0.5}}]},
  {"name": "Box", "active": false}
]})";

// What one run left behind. The code starts at -1, which differs from the 0, 1 and 2 that the
// tests expect.
struct RunResult {
    int code = -1;
    std::string err;
    std::vector<Json> trace;

    /// (frame, value) of every trace line of this watch.
    std::vector<std::pair<long, Json>> watched(const std::string& watch) const {
        std::vector<std::pair<long, Json>> out;
        // The event kind is tested first, so the "watch" key is looked up only on watch lines; a
        // line without "event" counts as an empty kind and is passed over.
        for (const Json& l : trace)
            if (l.value("event", "") == "watch" && l["watch"] == watch)
                out.emplace_back(l["frame"].get<long>(), l["value"]);
        return out;
    }
    // Keeps the order of the trace, so back() is the last line of that kind.
    std::vector<Json> events(const std::string& kind) const {
        std::vector<Json> out;
        for (const Json& l : trace)
            if (l.value("event", "") == kind) out.push_back(l);
        return out;
    }
};

// Gives each test a game folder of its own, with the same one-scene game in it. A test may call
// run() several times: the timeline file is rewritten each time, while the data folder is shared
// by the runs of that test.
class HeadlessInterface : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep test programs that run at the same time
        // out of each other's folders.
        dir_ = fs::temp_directory_path() / ("wayfarer-interface-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left a folder of the same name, since process ids are
        // reused.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the program opens it.
        std::ofstream(dir_ / "game.json") << R"({"title": "t", "scenes": ["scene.json"]})";
        std::ofstream(dir_ / "scene.json") << kScene;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Takes the events as the text of a JSON array, wraps them into a timeline, runs the program
    // to its end and collects the results. The extra arguments go last, after the watches.
    RunResult run(const std::string& events, const std::vector<std::string>& watches, int frames = 8,
                  std::vector<std::string> extra = {}) {
        std::ofstream(dir_ / "input.json") << R"({"events": )" << events << "}";
        std::vector<std::string> args = {"--game",
                                         (dir_ / "game.json").string(),
                                         "--headless",
                                         "--frames",
                                         std::to_string(frames),
                                         "--input",
                                         (dir_ / "input.json").string(),
                                         "--trace",
                                         (dir_ / "trace.jsonl").string(),
                                         "--data-dir",
                                         (dir_ / "data").string()};
        // Each watch gets a --watch option of its own, so a run can take several.
        for (const std::string& w : watches) args.insert(args.end(), {"--watch", w});
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        RunResult r;
        // Runs in this process, which is why the components registered above are known to the
        // game; the string streams catch what a console would have shown.
        r.code = runProgram(args, out, err);
        r.err = err.str();
        std::ifstream in(dir_ / "trace.jsonl");
        // The trace holds one JSON value per line. A line that does not parse throws out of run()
        // and fails the test.
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) r.trace.push_back(Json::parse(line));
        return r;
    }

    fs::path dir_;
};

using Changes = std::vector<std::pair<long, Json>>;

// Runs one event and one watch per case and compares the whole list of changes. Because a watch
// line is written when the value changes, the expected list has the starting value at frame 0 and
// the new value at the event's frame. For Double that is 1.0 at frame 0 and 2.0 at frame 3.
TEST_F(HeadlessInterface, EventsAndTheWatchedValuesTheyChange) {
    const struct {
        const char* name;
        const char* event;  // one timeline event, at frame 3 unless it says otherwise
        const char* watch;
        Changes changes;  // (frame, value): what the trace shows
    } cases[] = {
        {"CallWithoutArgument",
         R"({"frame": 3, "type": "call", "object": "Box", "op": "Double"})",
         "Box/InterfaceProbe/speed",
         {{0, 1.0}, {3, 2.0}}},
        {"CallWithAnInt",
         R"({"frame": 3, "type": "call", "object": "Box", "op": "Append", "arg": 7})",
         "Box/InterfaceProbe/list[3]",
         {{0, nullptr}, {3, 7}}},
        {"CallWithAString",
         R"({"frame": 3, "type": "call", "object": "Box", "component": "InterfaceProbe", "op": "Say", "arg": "hi"})",
         "Box/InterfaceProbe/words",
         {{0, ""}, {3, "hi"}}},
        {"CallWithAVector",
         R"({"frame": 3, "type": "call", "object": "Box", "op": "Point", "arg": [1, 2, 3]})",
         "Box/InterfaceProbe/aimAt.y",
         {{0, 0.0}, {3, 2.0}}},
        {"CallWithAnObjectByPath",
         R"({"frame": 3, "type": "call", "object": "Box", "op": "Aim", "arg": "Box/Lid"})",
         "Box/InterfaceProbe/target",
         {{0, nullptr}, {3, "Lid"}}},
        {"MessageReachesEveryReceiver",
         R"({"frame": 3, "type": "message", "object": "Box", "name": "Ping"})",
         "Box/InterfaceEcho/pings",
         {{0, 0}, {3, 1}}},
        {"SetARecordMember",
         R"({"frame": 3, "type": "set", "object": "Box", "component": "InterfaceProbe", "field": "inner", "value": {"value": 9}})",
         "Box/InterfaceProbe/inner.value",
         {{0, 4}, {3, 9}}},
        {"SetAComponentsSwitch",
         R"({"frame": 3, "type": "set", "object": "Box", "component": "InterfaceProbe", "field": "enabled", "value": false})",
         "Box/InterfaceProbe/enabled",
         {{0, true}, {3, false}}},
        {"SecondObjectOfAName",
         R"({"frame": 3, "type": "set", "object": "Box[1]", "component": "GameObject", "field": "active", "value": true})",
         "Box[1]/GameObject/active",
         {{0, false}, {3, true}}},
        {"GraphicAlphaThroughItsGroup",
         R"({"frame": 3, "type": "set", "object": "Badge", "component": "CanvasGroup", "field": "alpha", "value": 0})",
         "Badge/Image/alpha",
         {{0, 0.5}, {3, 0.0}}},
        {"GraphicVisibility",
         R"({"frame": 3, "type": "set", "object": "Badge", "component": "Image", "field": "enabled", "value": false})",
         "Badge/Image/visible",
         {{0, true}, {3, false}}},
        {"TimeScale",
         R"({"frame": 3, "type": "timeScale", "value": 0.5})",
         "Time.timeScale",
         {{0, 1.0}, {3, 0.5}}},
        {"PlaceAnObject",
         R"({"frame": 3, "type": "set", "object": "Box/Lid", "component": "Transform", "field": "position", "value": [1, 2, 3]})",
         "Box/Lid/Transform/position.z",
         {{0, 0.0}, {3, 3.0}}},
        // "t" counts the trace's clock: at 60 frames a second, 0.05 s is frame 3.
        {"SecondsLandOnTheTracesFrame",
         R"({"t": 0.05, "type": "call", "object": "Box", "op": "Double"})",
         "Box/InterfaceProbe/speed",
         {{0, 1.0}, {3, 2.0}}},
        {"FrameZeroAppliesInTheFirstFrame",
         R"({"frame": 0, "type": "call", "object": "Box", "op": "Double"})",
         "Box/InterfaceProbe/speed",
         {{0, 1.0}, {1, 2.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Five frames leave two after the event at frame 3, so a value that changed again would
        // add an entry and fail the comparison.
        const RunResult r = run(std::string("[") + c.event + "]", {c.watch}, 5);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Compares the complete list, so a missing, late or additional change fails as well as a
        // wrong value.
        EXPECT_EQ(r.watched(c.watch), c.changes);
    }
}

// A watch path is resolved before the first frame: object, then component, then member, and the
// message names the part that failed. The exit code is 2, as for other bad options, whereas a bad
// timeline gives 1.
TEST_F(HeadlessInterface, WatchesThatNameNothingStopTheRunAtTheStart) {
    const struct {
        const char* watch;
        const char* says;
    } cases[] = {
        {"Bx/InterfaceProbe/speed", "no object 'Bx' in the game's scenes or templates (did you mean 'Box'?)"},
        {"Box/InterfaceProb/speed", "no component type 'InterfaceProb' (did you mean 'InterfaceProbe'?)"},
        {"Box/InterfaceProbe/sped", "InterfaceProbe has no field 'sped' (did you mean 'speed'?)"},
        {"Box/InterfaceProbe/inner.valeu", "ProbeInner has no field 'valeu' (did you mean 'value'?)"},
        {"Box/InterfaceProbe/speed[0]", "'speed' is a float, not a list"},
        {"Box/InterfaceProbe/aimAt.q", "'aimAt' is a Vec3: its parts are xyz"},
        {"Box/Image/alpha", "'Box' has no Image (it has InterfaceEcho, InterfaceProbe)"},
        {"Box/Transform/postion", "Transform has no 'postion' (did you mean 'position'?)"},
        {"Time.timescale", "no global value 'Time.timescale' (did you mean 'Time.timeScale'?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watch);
        const RunResult r = run("[]", {c.watch}, 5);
        EXPECT_EQ(r.code, 2);
        // The whole error text is compared, so a second message or a changed prefix fails too.
        EXPECT_EQ(r.err, std::string("wayfarer: option --watch '") + c.watch + "': " + c.says + "\n");
        // The trace is still closed with an end line when the run is refused; back() below needs
        // at least one.
        ASSERT_FALSE(r.events("end").empty());
        EXPECT_EQ(r.events("end").back()["reason"], "error");
        EXPECT_TRUE(r.events("watch").empty()) << "nothing runs";
    }
}

// Operation names, argument types and field names are checked while the timeline is being read.
// The message starts with the JSON path of the faulty member, so /events/0/op is the "op" of the
// first event. A suggestion appears only for a close name: "Pign" brings up "Ping", but "Double"
// on InterfaceEcho brings up nothing.
TEST_F(HeadlessInterface, TimelineEventsAreCheckedAgainstTheRegistryWhenRead) {
    const struct {
        const char* event;
        const char* says;
    } cases[] = {
        {R"({"frame": 1, "type": "call", "object": "Box", "op": "Doubel"})",
         R"(/events/0/op: no component has an operation "Doubel" (did you mean "Double"?))"},
        {R"({"frame": 1, "type": "call", "object": "Box", "component": "InterfaceEcho", "op": "Pign"})",
         R"(/events/0/op: InterfaceEcho has no operation "Pign" (did you mean "Ping"?))"},
        {R"({"frame": 1, "type": "call", "object": "Box", "component": "InterfaceEcho", "op": "Double"})",
         R"(/events/0/op: InterfaceEcho has no operation "Double")"},
        {R"({"frame": 1, "type": "call", "object": "Box", "component": "InterfaceProb", "op": "Double"})",
         R"(/events/0/component: unknown component "InterfaceProb" (did you mean "InterfaceProbe"?))"},
        {R"({"frame": 1, "type": "call", "object": "Box", "op": "Append", "arg": "x"})",
         R"(/events/0/arg: must be a whole number: "Append" takes an int)"},
        {R"({"frame": 1, "type": "call", "object": "Box", "op": "Append"})",
         "/events/0/arg: missing: the argument, a whole number"},
        {R"({"frame": 1, "type": "call", "object": "Box", "op": "Double", "arg": 2})",
         R"(/events/0/arg: "Double" takes no argument)"},
        {R"({"frame": 1, "type": "call", "object": "Box", "op": "Point", "arg": [1, 2]})",
         R"(/events/0/arg: must be [x, y, z], three numbers: "Point" takes a Vec3)"},
        {R"({"frame": 1, "type": "message", "object": "Box", "name": "Pong"})",
         R"(/events/0/name: no component has an operation "Pong" (did you mean "Ping"?))"},
        {R"({"frame": 1, "type": "set", "object": "Box", "component": "InterfaceProbe", "field": "sped", "value": 1})",
         R"(/events/0/field: InterfaceProbe has no field "sped" (did you mean "speed"?))"},
        {R"({"frame": 1, "type": "set", "object": "Box", "component": "InterfaceProbe", "field": "speed", "value": "x"})",
         "/events/0/value: expected a number, got a string"},
        {R"({"frame": 1, "type": "set", "object": "Box", "component": "GameObject", "field": "active", "value": 1})",
         "/events/0/value: must be true or false"},
        {R"({"frame": 1, "type": "timeScale", "value": -1})", "/events/0/value: must not be negative"},
        {R"({"frame": 1, "type": "call", "op": "Double"})",
         "/events/0/object: missing: the object's name or path"},
        {R"({"frame": 1, "type": "tap", "pos": [1, 2], "origin": "middle"})",
         R"(/events/0/origin: must be "bottomLeft" or "topLeft")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        const RunResult r = run(std::string("[") + c.event + "]", {}, 3);
        EXPECT_EQ(r.code, 1);
        // Searches for the file name and the message together, so other text may stand around
        // them.
        EXPECT_NE(r.err.find((dir_ / "input.json").string() + ": " + c.says), std::string::npos) << r.err;
    }
}

// Whether an object exists depends on the running scene, so this cannot be refused at reading time
// like a misspelt operation. It is logged at the event's frame and the run still ends with code 0.
TEST_F(HeadlessInterface, ACallOnAnObjectThatIsNotThereIsOneErrorLineAtItsFrame) {
    const RunResult r = run(R"([{"frame": 2, "type": "call", "object": "Ghost", "op": "Double"}])", {}, 4);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Json> logs = r.events("log");
    // Exactly one line: the event is not tried again in the remaining two frames, and indexing
    // logs[0] below needs it to be there.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["frame"], 2);
    EXPECT_EQ(logs[0]["text"],
              (dir_ / "input.json").string() + ": /events/0: no object 'Ghost' in the running scene");
}

TEST_F(HeadlessInterface, TheTraceEndsWithWhyTheRunEnded) {
    const RunResult frames = run("[]", {}, 6);
    ASSERT_EQ(frames.code, 0) << frames.err;
    // Six frames at 60 a second make 0.1 s. The comparison covers the whole object, so an
    // additional key in the end line would fail.
    EXPECT_EQ(frames.trace.back(),
              (Json{{"frame", 6}, {"time", 0.1}, {"event", "end"}, {"reason", "frames"}, {"frames", 6}}));

    // Allows 30 frames, far more than needed, so that ending at 3 can only come from the quit
    // request.
    const RunResult quit = run(R"([{"frame": 3, "type": "call", "object": "Box", "op": "Quit"}])", {}, 30);
    ASSERT_EQ(quit.code, 0) << quit.err;
    EXPECT_EQ(quit.trace.back()["reason"], "quit");
    // The frame in which Quit is called is still counted.
    EXPECT_EQ(quit.trace.back()["frames"], 3);
}

// With 0.05 s frames the clock stands at 0.05, 0.10 and 0.15 s, which holds 2, 5 and 7 ticks of
// 0.02 s. The frames therefore run 2, 3 and 2 ticks, numbered through from 1 to 7.
TEST_F(HeadlessInterface, WatchTicksSamplesAfterEveryPhysicsTick) {
    // 0.05 s frames hold two or three 0.02 s physics ticks each.
    const RunResult r = run("[]", {"Box/InterfaceProbe/ticks"}, 3, {"--dt", "0.05", "--watch-ticks"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::pair<long, long>> frameAndTick;
    for (const Json& l : r.events("watch"))
        if (l.contains("tick")) {
            // The probe counts its own ticks, so equal numbers show that the sample was taken
            // after fixedUpdate of that tick and not before it.
            EXPECT_EQ(l["value"], l["tick"]) << "each tick's sample sees that tick";
            frameAndTick.emplace_back(l["frame"].get<long>(), l["tick"].get<long>());
        }
    EXPECT_EQ(frameAndTick,
              (std::vector<std::pair<long, long>>{{1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 6}, {3, 7}}));
    // Without the option only the frames are sampled.
    const RunResult plain = run("[]", {"Box/InterfaceProbe/ticks"}, 3, {"--dt", "0.05"});
    // The same run seen per frame: just the totals 2, 5 and 7 after each frame, plus the starting
    // 0.
    EXPECT_EQ(plain.watched("Box/InterfaceProbe/ticks"), (Changes{{0, 0}, {1, 2}, {2, 5}, {3, 7}}));
}

// The probe reads CurrentLevel once in start(), so 5 at frame 1 means the seed was in the store
// before the component started.
TEST_F(HeadlessInterface, StoreSeedsAreThereWhenTheGameStarts) {
    const RunResult r = run("[]", {"Box/InterfaceProbe/storedLevel"}, 2, {"--store", "CurrentLevel=5"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.watched("Box/InterfaceProbe/storedLevel"), (Changes{{0, -1}, {1, 5}}));
    EXPECT_TRUE(r.events("store").empty()) << "the seed is set-up, not something the game wrote";
}

// Calls runProgram directly because run() would pass its own input.json as the timeline.
TEST_F(HeadlessInterface, ATimelineThatIsAFolderIsNamedSo) {
    fs::create_directories(dir_ / "timeline");
    std::ostringstream out, err;
    const int code =
        runProgram({"--game", (dir_ / "game.json").string(), "--headless", "--frames", "1", "--input",
                    (dir_ / "timeline").string(), "--data-dir", (dir_ / "data").string()},
                   out, err);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err.str(), (dir_ / "timeline").string() + ": is a folder, not a timeline file\n");
}

// Build indices count from 0, so a game with one scene has just index 0 and --scene 1 is the first
// one out of range.
TEST_F(HeadlessInterface, ASceneTheGameDoesNotHaveIsRefused) {
    const RunResult r = run("[]", {}, 2, {"--scene", "1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(
        r.err.find("option --scene 1: " + (dir_ / "game.json").string() + " has 1 scene (build index 0)"),
        std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace wf
