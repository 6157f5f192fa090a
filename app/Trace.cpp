#include "app/Trace.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <stdexcept>

namespace wf {

TraceWriter::TraceWriter(const std::string& file, std::vector<Watch> watches)
    : out_(file, std::ios::binary | std::ios::trunc), watches_(std::move(watches)) {
    if (!out_) throw std::runtime_error("cannot write the trace file '" + file + "'");
    last_.resize(watches_.size());
    seen_.resize(watches_.size(), false);
}

void TraceWriter::write(const Json& line) {
    out_ << line.dump() << '\n';
    out_.flush();  // a crash must not lose what led to it
}

void TraceWriter::attach(World& world) {
    world.setTraceSink([this](const Json& line) { write(line); });
    world.log().addSink([&world](const LogLine& l) {
        world.trace({{"event", "log"}, {"level", toString(l.level)}, {"text", l.text}});
    });
}

Json readWatchedField(World& world, const Watch& w) {
    GameObject* o = world.find(w.object).get();
    if (!o) {
        // Inactive objects still have values worth seeing.
        for (GameObject* c : world.objects())
            if (c->name() == w.object) {
                o = c;
                break;
            }
    }
    if (!o) return nullptr;
    if (w.component == "Transform") {
        const Transform& t = o->transform();
        auto vec = [](const Vec3& v) { return Json::array({v.x, v.y, v.z}); };
        if (w.field == "position") return vec(t.position());
        if (w.field == "localPosition") return vec(t.localPosition());
        if (w.field == "eulerAngles") return vec(t.eulerAngles());
        if (w.field == "localScale") return vec(t.localScale());
        return nullptr;
    }
    if (w.component == "GameObject" && w.field == "active") return o->activeSelf();
    for (auto& c : o->components()) {
        if (!c->typeInfo() || c->typeInfo()->name != w.component) continue;
        if (const FieldInfo* f = c->typeInfo()->field(w.field)) return f->type().write(f->access(c.get()));
        return nullptr;
    }
    return nullptr;
}

void TraceWriter::sampleWatches(World& world) {
    for (size_t i = 0; i < watches_.size(); ++i) {
        Json v = readWatchedField(world, watches_[i]);
        if (seen_[i] && v == last_[i]) continue;
        seen_[i] = true;
        last_[i] = v;
        world.trace({{"event", "watch"}, {"watch", watches_[i].text}, {"value", v}});
    }
}

}  // namespace wf
