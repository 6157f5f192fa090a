/*
 * Lets tests observe a world from two sides. A component type built here registers one operation
 * per message, and each call appends to the component's own list, which the query methods then
 * scan. World events arrive through a trace sink instead, which copies them into a second list to
 * be filtered by kind on demand.
 */
#include "tests/support/Recorders.h"

#include "engine/core/Registry.h"

namespace wf::test {

int MessageRecorder::count(const std::string& name) const {
    int n = 0;
    for (const Heard& h : heard) n += h.name == name;
    return n;
}

std::vector<std::string> MessageRecorder::names() const {
    std::vector<std::string> out;
    for (const Heard& h : heard) out.push_back(h.name);
    return out;
}

std::vector<std::pair<std::string, float>> MessageRecorder::floats() const {
    std::vector<std::pair<std::string, float>> out;
    for (const Heard& h : heard) out.emplace_back(h.name, h.argument.as<float>());
    return out;
}

MessageRecorderType::MessageRecorderType(const char* typeName, std::initializer_list<std::string> messages) {
    TypeInfo info;
    info.name = typeName;
    // Each recorder type needs a type identity of its own; the registry keys types by it.
    info.type = typeid(MessageRecorder);
    info.create = [] { return std::unique_ptr<Component>(new MessageRecorder()); };
    for (const std::string& m : messages) {
        OperationInfo op;
        const auto colon = m.find(':');
        // "SetSpeed:float" splits at index 8 into "SetSpeed" and "float"; without a colon, substr
        // takes the whole text and the argument type stays unset.
        op.name = m.substr(0, colon);
        if (colon != std::string::npos) op.argument = m.substr(colon + 1);
        // The name is captured by value because op is moved away below. The cast relies on create
        // making a MessageRecorder.
        op.call = [name = op.name](Component& c, const Value& v) {
            static_cast<MessageRecorder&>(c).heard.push_back({name, v});
        };
        info.ownOps.push_back(std::move(op));
    }
    Registry::instance().add(std::move(info));
}

TraceRecorder::TraceRecorder(World& world) {
    // The sink holds this recorder's address, so the recorder must stay in place while the world
    // emits events.
    world.setTraceSink([this](const Json& e) { events.push_back(e); });
}

std::vector<Json> TraceRecorder::of(const std::string& kind) const {
    std::vector<Json> out;
    for (const Json& e : events)
        if (e.value("event", "") == kind) out.push_back(e);
    return out;
}

}  // namespace wf::test
