/*
 * Writes trace events as lines of JSON and samples watched values, emitting one only when it
 * differs from its last sample. Once attached, the writer receives what the world traces, and log
 * lines, watches and the end line all go through world.trace to reach it. With per-tick sampling,
 * a physics module calls back into the writer after each tick.
 */
#include "app/Trace.h"

#include "engine/core/Module.h"
#include "engine/core/World.h"

#include <stdexcept>

namespace wf {

namespace {

/// Tells the trace about every physics tick, after its physics step and events.
class TickTap final : public Module {
public:
    explicit TickTap(World&) {}
    void physicsStep(World& world) override {
        // Counts even while no writer is attached, so tick numbers run from the module's start and
        // not from the attach.
        ++ticks_;
        if (writer_) writer_->sampleWatches(world, ticks_);
    }
    long ticks_ = 0;
    TraceWriter* writer_ = nullptr;
};

// Last of all, so that a tick's sample sees what its physics events did.
const ModuleRegistration<TickTap> kTickTap(2000);

}  // namespace

TraceWriter::TraceWriter(const std::string& file, std::vector<Watch> watches, bool everyTick)
    : out_(file, std::ios::binary | std::ios::trunc), watches_(std::move(watches)), everyTick_(everyTick) {
    if (!out_) throw std::runtime_error("cannot write the trace file '" + file + "'");
    // last_ and seen_ run parallel to watches_, one slot per watch.
    last_.resize(watches_.size());
    seen_.resize(watches_.size(), false);
}

TraceWriter::~TraceWriter() {
    // Clears the module's pointer so a later tick cannot call a destroyed writer. The attached
    // world must still exist here.
    if (world_)
        if (TickTap* tap = world_->findModule<TickTap>()) tap->writer_ = nullptr;
}

void TraceWriter::write(const Json& line) {
    out_ << line.dump() << '\n';
    out_.flush();  // a crash must not lose what led to it
}

void TraceWriter::attach(World& world) {
    world_ = &world;
    world.setTraceSink([this](const Json& line) { write(line); });
    world.log().addSink([&world](const LogLine& l) {
        world.trace({{"event", "log"}, {"level", toString(l.level)}, {"text", l.text}});
    });
    if (everyTick_)
        if (TickTap* tap = world.findModule<TickTap>()) tap->writer_ = this;
}

void TraceWriter::sampleWatches(World& world, std::optional<long> tick) {
    for (size_t i = 0; i < watches_.size(); ++i) {
        Json v = readWatch(world, watches_[i]);
        // A fresh last_ slot is null, so seen_ is what lets a first reading of null be written.
        // Readings of 3, 3, 2 give two lines. Tick and other samples share these slots, so a
        // change is not written twice.
        if (seen_[i] && v == last_[i]) continue;
        seen_[i] = true;
        last_[i] = v;
        Json line = {{"event", "watch"}, {"watch", watches_[i].text}, {"value", v}};
        if (tick) line["tick"] = *tick;
        world.trace(std::move(line));
    }
}

void TraceWriter::writeEnd(World& world, const std::string& reason, const std::string& message) {
    Json line = {{"event", "end"}, {"reason", reason}, {"frames", world.time().frameCount}};
    if (!message.empty()) line["message"] = message;
    world.trace(std::move(line));
}

}  // namespace wf
