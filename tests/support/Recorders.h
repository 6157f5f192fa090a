#pragma once
// Recorders for what a test wants to see happen: the messages a component
// receives, and the world's trace events (scene loads, sounds, stored settings).
//
//   // Once per test file: a component type that hears these messages.
//   const test::MessageRecorderType kHearer("TestHearer", {"OnJump", "SetSpeed:float"});
//   ... {"name": "Player", "components": [{"type": "TestHearer"}]} ...
//   EXPECT_EQ(w.component<test::MessageRecorder>("Player").count("OnJump"), 1);
//
//   test::TraceRecorder trace(w.world());
//   w.step(10);
//   EXPECT_EQ(trace.of("scene").size(), 1u);

#include "engine/core/Component.h"
#include "engine/core/Value.h"
#include "engine/core/World.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace wf::test {

/// A component that records each message it hears, with its argument, in order. Only the
/// names given to its MessageRecorderType are heard (a message without a receiver stays one).
class MessageRecorder : public Component {
public:
    struct Heard {
        std::string name;
        Value argument;
    };
    std::vector<Heard> heard;

    /// How many times `name` was heard.
    int count(const std::string& name) const;
    /// The names heard, in order.
    std::vector<std::string> names() const;
    /// (name, argument as float) for every message heard, in order.
    std::vector<std::pair<std::string, float>> floats() const;
};

/// Registers a MessageRecorder type under `typeName` hearing `messages`. A message given as
/// "Name:type" (type float, int, bool, string, Vec3 or GameObject) takes an argument of that type,
/// as a UI binding would check; a plain "Name" takes any argument or none.
struct MessageRecorderType {
    MessageRecorderType(const char* typeName, std::initializer_list<std::string> messages);
};

/// Keeps every trace event of a world from its creation on (it takes the world's trace sink).
class TraceRecorder {
public:
    explicit TraceRecorder(World& world);
    std::vector<Json> events;
    /// Events of one kind ("scene", "sound", "store", "log", …), in order.
    std::vector<Json> of(const std::string& kind) const;
};

}  // namespace wf::test
