/*
 * Binds UI events in level data to component operations by name, in two stages. On reading, the
 * record's fields are filled first and then checked against the registry, so wrong names are
 * reported with their JSON pointer. At run time invoke finds the component on the target again and
 * hands the operation to the world, with either the fixed argument or the event's value. Reading,
 * writing and reference visiting all work from the field description registered at the end.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

namespace {

// Climbs from the component's own type through its bases, so "Selectable" matches a Slider. A base
// that the registry does not know ends the climb.
bool isOfType(const Component& c, const std::string& name) {
    for (const TypeInfo* t = c.typeInfo(); t; t = t->base ? Registry::instance().find(*t->base) : nullptr)
        if (t->name == name) return true;
    return false;
}

// Looks the type up on use; kCall below must have registered it by then.
const TypeInfo& callInfo() {
    return detail::requireType(typeid(PersistentCall), "record");
}

// Which argument kinds an operation's parameter accepts: numbers and bools convert into each other.
bool argumentFits(const std::string& parameter, const Value& v) {
    if (v.empty()) return true;
    if (parameter == "string") return v.holds<std::string>();
    if (parameter == "float" || parameter == "int" || parameter == "bool")
        return v.holds<float>() || v.holds<int>() || v.holds<bool>();
    return false;
}

}  // namespace

bool PersistentCall::invoke(World& world, const Value& eventValue, const std::string& where) const {
    GameObject* t = target.get();
    if (!t) {
        world.log().error(where + ": the target object is not set or was removed");
        return false;
    }
    // Binds to one of two existing values without a copy; a fixed argument wins over the event's
    // value.
    const Value& arg = argument.value.empty() ? eventValue : argument.value;
    if (component == "GameObject") {
        if (operation != "SetActive") {
            world.log().error(where + ": GameObject has no operation '" + operation + "'");
            return false;
        }
        if (arg.empty()) {
            world.log().error(where + ": GameObject.SetActive needs true or false");
            return false;
        }
        t->setActive(arg.as<bool>());
        return true;
    }
    // Only the first matching component is called, even if the object carries several.
    for (Component* c : t->getComponents<Component>())
        if (isOfType(*c, component)) {
            // The operation is looked up on the component's actual type, which may be a subtype of
            // the one named.
            const OperationInfo* op = c->typeInfo()->op(operation);
            // An operation without a parameter ignores the event's value.
            const Value& passed = op && op->argument.empty() && argument.value.empty() ? Value{} : arg;
            return world.callOperation(*c, operation, passed, where.c_str());
        }
    world.log().error(where + ": '" + t->name() + "' has no " + component + " component");
    return false;
}

void FieldTraits<CallArgument>::Type::read(const Json& j, void* dst, ReadContext& ctx,
                                           const std::string& ptr) const {
    Value& v = static_cast<CallArgument*>(dst)->value;
    // Integers are tested before numbers in general, because is_number also holds for them: 2 is
    // kept as an int, 2.0 as a float. An object or array reports an error and leaves the old
    // value.
    if (j.is_null())
        v = Value{};
    else if (j.is_boolean())
        v = Value(j.get<bool>());
    else if (j.is_number_integer())
        v = Value(j.get<int>());
    else if (j.is_number())
        v = Value(j.get<float>());
    else if (j.is_string())
        v = Value(j.get<std::string>());
    else
        ctx.error(ptr, "expected null, true or false, a number or a text, got " + jsonTypeName(j));
}

Json FieldTraits<CallArgument>::Type::write(const void* src) const {
    const Value& v = static_cast<const CallArgument*>(src)->value;
    if (v.holds<bool>()) return v.as<bool>();
    if (v.holds<int>()) return v.as<int>();
    if (v.holds<float>()) return v.as<float>();
    if (v.holds<std::string>()) return v.as<std::string>();
    return nullptr;
}

void FieldTraits<PersistentCall>::Type::read(const Json& j, void* dst, ReadContext& ctx,
                                             const std::string& ptr) const {
    auto& call = *static_cast<PersistentCall*>(dst);
    // The count tells whether readRecord reported anything; if so, the checks below are skipped,
    // as they would judge fields that were not read properly.
    const size_t errorsBefore = ctx.errors.size();
    detail::readRecord(callInfo(), j, &call, ctx, ptr);
    if (ctx.errors.size() != errorsBefore) return;
    // Tests only that the key is there, not that the object exists. There is no return, so a wrong
    // component can be reported in the same pass.
    if (!j.contains("target")) ctx.error(ptr + "/target", "name the object to call (its id or path)");
    if (call.component == "GameObject") {
        if (call.operation != "SetActive")
            ctx.error(ptr + "/operation",
                      "GameObject has no operation '" + call.operation + "' (it has SetActive)");
        else if (!call.argument.value.empty() && !argumentFits("bool", call.argument.value))
            ctx.error(ptr + "/argument", "SetActive takes true or false");
        return;
    }
    const TypeInfo* info = Registry::instance().find(call.component);
    // Records and enums share the registry with components but cannot be called on an object.
    if (!info || info->isRecord || info->isEnum) {
        ctx.error(ptr + "/component", "unknown component type '" + call.component + "'" +
                                          didYouMean(call.component, Registry::instance().componentNames()));
        return;
    }
    const OperationInfo* op = info->op(call.operation);
    if (!op) {
        std::vector<std::string> names;
        for (const OperationInfo* o : info->ops()) names.push_back(o->name);
        ctx.error(ptr + "/operation", info->name + " has no operation '" + call.operation + "'" +
                                          didYouMean(call.operation, names));
        return;
    }
    // Without a fixed argument nothing is checked here, since the event's value is known only at
    // the call.
    if (!call.argument.value.empty()) {
        if (op->argument.empty())
            ctx.error(ptr + "/argument", info->name + "." + op->name + " takes no argument");
        else if (!argumentFits(op->argument, call.argument.value))
            ctx.error(ptr + "/argument", info->name + "." + op->name + " takes a " + op->argument + ", got " +
                                             jsonTypeName(j["argument"]));
    }
}

Json FieldTraits<PersistentCall>::Type::write(const void* src) const {
    return detail::writeRecord(callInfo(), src);
}

void FieldTraits<PersistentCall>::Type::visitRefs(void* p, const RefVisitor& f) const {
    for (const FieldInfo* fi : callInfo().fields()) fi->type().visitRefs(fi->access(p), f);
}

bool FieldTraits<PersistentCall>::Type::locate(const void* p, const void* addr, std::string& path) const {
    return detail::locateInFields(callInfo(), p, addr, path);
}

namespace {
const RecordRegistration<PersistentCall> kCall("PersistentCall", [](auto& t) {
    WF_FIELDS(t, target, component, operation, argument);
});
}  // namespace

}  // namespace wf
