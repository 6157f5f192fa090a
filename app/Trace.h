#pragma once
// The program's trace: one JSON object per line (frame, time, event), and
// the watched values, written only when they change.

#include "app/WatchPath.h"
#include "engine/core/Field.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace wf {

class World;

class TraceWriter {
public:
    /// Opens `file` for writing; throws std::runtime_error naming it when it cannot. With
    /// `everyTick` the watches are also sampled after each physics tick.
    TraceWriter(const std::string& file, std::vector<Watch> watches, bool everyTick = false);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    /// Makes this writer the world's trace sink and log listener.
    void attach(World& world);
    /// Appends the watched values that changed since the last call; `tick` (physics ticks since
    /// the start) marks a sample taken right after that tick.
    void sampleWatches(World& world, std::optional<long> tick = std::nullopt);
    /// The last line: why the run ended ("frames", "quit", "window closed", "error") and how far it got.
    void writeEnd(World& world, const std::string& reason, const std::string& message = {});
    void write(const Json& line);

private:
    std::ofstream out_;
    std::vector<Watch> watches_;
    std::vector<Json> last_;
    std::vector<bool> seen_;
    bool everyTick_ = false;
    World* world_ = nullptr;
};

}  // namespace wf
