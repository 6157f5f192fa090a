#pragma once
// A call that level data binds to a UI event (a button's click, a slider's
// change): an operation of a component on a target object, by name.
//
//   {"target": "Menu", "component": "Settings", "operation": "StartGame"}
//   {"target": "Panel", "component": "GameObject", "operation": "SetActive", "argument": true}
//
// The component is a registered type name (a base type's name matches its
// subtypes too), or "GameObject" for the object's own "SetActive". The loader
// refuses unknown types and operations and arguments of the wrong kind. Calls
// reach their target whether or not it is active, as the operation is called
// directly.

#include "engine/core/Field.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

#include <string>

namespace wf {

class World;
class GameObject;

/// A fixed argument: none, a bool, a whole number, a number or a text.
struct CallArgument {
    Value value;
};

struct PersistentCall {
    Ref<GameObject> target;  ///< object whose component is called
    std::string component;   ///< registered component type name, or "GameObject"
    std::string operation;   ///< operation name on that type
    CallArgument
        argument;  ///< fixed argument; when empty, the event's own value (a slider's value) is passed

    /// Makes the call. Failures (no target, no such component on it) are logged
    /// as errors naming `where` ("Button 'Start' onClick[0]"); returns whether it ran.
    bool invoke(World& world, const Value& eventValue, const std::string& where) const;
};

template <>
struct FieldTraits<CallArgument> {
    struct Type final : ValueFieldType<CallArgument> {
        std::string name() const override { return "argument"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
        Json write(const void* src) const override;
    };
};

/// A call record, checked against the registry when it is read.
template <>
struct FieldTraits<PersistentCall> {
    struct Type final : ValueFieldType<PersistentCall> {
        std::string name() const override { return "PersistentCall"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override;
        Json write(const void* src) const override;
        void visitRefs(void* p, const RefVisitor& f) const override;
        bool locate(const void* p, const void* addr, std::string& path) const override;
    };
};

}  // namespace wf
