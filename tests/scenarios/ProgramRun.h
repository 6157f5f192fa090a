#pragma once
// Runs the real game headless in-process, from a scripted touch timeline, and
// reads back its trace: what a player's session did, event by event.
//
//   Touches touches;
//   touches.tap(0.5, 0, uiCentre(0, "New game"));
//   ProgramRun run("first-play");
//   run.play(touches, 3.0, {"Player/Transform/position"});
//   EXPECT_EQ(run.sceneLoads(), (std::vector<int>{0, 1}));

#include "engine/core/Field.h"
#include "engine/core/Math.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wf::scenario {

/// Headless frames run at the program's default 60 a second.
inline constexpr double kFrameRate = 60;

/// Centre of a UI element of the game's scene `buildIndex` as laid out on the
/// default 1280×720 screen, in GUI pixels (origin top-left, y down).
Vec2 uiCentre(int buildIndex, const std::string& objectName);

/// A touch timeline (and calls into the game) in GUI pixels (origin top-left); times are seconds from the
/// start of the run.
class Touches {
public:
    Touches& down(double t, int finger, Vec2 at);
    Touches& move(double t, int finger, Vec2 to);
    Touches& up(double t, int finger);
    /// A finger that touches `at` and lets go `hold` seconds later: a click on a UI button.
    Touches& tap(double t, int finger, Vec2 at, double hold = 0.1);
    /// Any timeline event, such as a call, a message or a set (format in engine/input/InputTimeline.h).
    Touches& event(Json e);
    /// Puts `object` at `position` facing `yaw` degrees (0 north, 90 east), at `t`.
    Touches& place(double t, const std::string& object, Vec3 position, float yaw);
    /// The timeline file's text.
    std::string json() const;

private:
    Json events_ = Json::array();
};

/// One run of the program in a temporary folder of its own (trace, stored settings, input),
/// removed afterwards.
class ProgramRun {
public:
    explicit ProgramRun(const std::string& name);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    /// Plays content/game.json for `seconds` with these touches and watches (Object/Component/field);
    /// `extra` adds options (such as "--scene", "1"). Returns the exit code and reads the trace.
    int play(const Touches& touches, double seconds, const std::vector<std::string>& watches,
             const std::vector<std::string>& extra = {});
    /// Same, from a timeline file (such as the tour's).
    int playFile(const std::string& timelineFile, double seconds, const std::vector<std::string>& watches,
                 const std::vector<std::string>& extra = {});

    /// What the program wrote to its error stream.
    const std::string& errors() const { return err_; }
    /// Every trace line, in order.
    const std::vector<Json>& trace() const { return trace_; }
    /// Trace lines of one event kind ("scene", "store", "sound", "log", "watch"…).
    std::vector<Json> events(const std::string& kind) const;
    /// Game times of the trace's events of `kind` ("create", "remove") about objects named `name`.
    std::vector<double> timesOf(const std::string& kind, const std::string& name) const;
    /// Build indices of the scene loads, in order.
    std::vector<int> sceneLoads() const;
    /// Game times of the scene loads, in order.
    std::vector<double> sceneLoadTimes() const;
    /// Stored-settings writes of `keys` as "key=value", in order.
    std::vector<std::string> storeWrites(const std::vector<std::string>& keys) const;
    /// Clips the sound events of `object` started between `from` and `to` seconds, in order.
    std::vector<std::string> sounds(const std::string& object, double from = 0, double to = 1e9) const;
    /// Log lines that are warnings or errors.
    std::vector<std::string> problems() const;

    /// The watched value in force at game time `t` (the last change at or before it); null when none.
    Json valueAt(const std::string& watch, double t) const;
    /// A watched vector at `t`; throws when it has no value then.
    Vec3 vecAt(const std::string& watch, double t) const;
    /// Every change of a watched value from `from` to `to` seconds, as (time, value).
    std::vector<std::pair<double, Json>> changes(const std::string& watch, double from = 0,
                                                 double to = 1e9) const;
    /// The highest y of a watched vector from `from` to `to` seconds.
    float highestY(const std::string& watch, double from, double to) const;

private:
    int run(const std::string& timelineFile, double seconds, const std::vector<std::string>& watches,
            const std::vector<std::string>& extra);

    test::TempFolder folder_;
    std::filesystem::path dir_;
    std::string err_;
    std::vector<Json> trace_;
};

}  // namespace wf::scenario
