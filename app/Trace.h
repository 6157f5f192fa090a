#pragma once
// The program's trace: one JSON object per line (frame, time, event), and
// the watched field values, written only when they change.

#include "app/Options.h"
#include "engine/core/Field.h"

#include <fstream>
#include <string>
#include <vector>

namespace wf {

class World;

class TraceWriter {
public:
    /// Opens `file` for writing; throws std::runtime_error naming it when it cannot.
    TraceWriter(const std::string& file, std::vector<Watch> watches);
    /// Makes this writer the world's trace sink and log listener.
    void attach(World& world);
    /// Appends the watched values that changed since the last call.
    void sampleWatches(World& world);
    void write(const Json& line);

private:
    std::ofstream out_;
    std::vector<Watch> watches_;
    std::vector<Json> last_;
    std::vector<bool> seen_;
};

/// The value of Object/Component/field as JSON, or null when any part is missing.
Json readWatchedField(World& world, const Watch& watch);

}  // namespace wf
