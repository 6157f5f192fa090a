/*
 * Keeps the process-wide table of reflected types and answers questions about their fields, checks
 * and operations. Each type is stored once under its scoped name, and a second map leads from its
 * C++ type to that name. TypeInfo lookups go back through the registry to reach a base type, so
 * inherited members are gathered at the time of the call. On top of this sit the JSON description
 * of the whole table and the helpers that read, write and search records field by field.
 */
#include "engine/core/Registry.h"

#include <algorithm>
#include <stdexcept>

namespace wf {

Registry& Registry::instance() {
    static Registry registry;
    return registry;
}

void Registry::add(TypeInfo info) {
    // A second type under a taken name would make objects of the first one read
    // and write their fields through the other's table.
    const std::string key = info.scopedName();
    // Adding the same C++ type again under its name passes this check and replaces the earlier
    // entry; only a different type under that name throws.
    if (auto it = byName_.find(key); it != byName_.end() && it->second.type != info.type)
        throw std::logic_error("type name '" + key + "' is registered twice, for " + it->second.type.name() +
                               " and for " + info.type.name());
    // This line must come before the next one, which moves info away.
    byType_[info.type] = key;
    byName_[key] = std::move(info);
}

const TypeInfo* Registry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    // Goes through the name, so both lookups end at the same TypeInfo in byName_.
    return it == byType_.end() ? nullptr : find(it->second);
}

std::vector<const TypeInfo*> Registry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : byName_) out.push_back(&info);
    return out;
}

// Base fields come first, recursively: a base with field a and a derived type with b and c give a,
// b, c. The base is looked up here rather than at registration, so types may be registered in any
// order, but a base that is not registered adds nothing and raises no error.
std::vector<const FieldInfo*> TypeInfo::fields() const {
    std::vector<const FieldInfo*> out;
    if (base)
        if (const TypeInfo* b = Registry::instance().find(*base)) out = b->fields();
    for (const FieldInfo& f : ownFields) out.push_back(&f);
    return out;
}

std::vector<FieldProblem> TypeInfo::problems(const void* owner) const {
    std::vector<FieldProblem> out;
    if (base)
        if (const TypeInfo* b = Registry::instance().find(*base)) out = b->problems(owner);
    for (const FieldCheck& c : ownChecks) c(owner, out);
    return out;
}

// Searches the opposite way to fields(): own fields first, then the base, so a field redeclared in
// a derived type hides the inherited one.
const FieldInfo* TypeInfo::field(const std::string& n) const {
    for (const FieldInfo& f : ownFields)
        if (f.name == n) return &f;
    if (base)
        if (const TypeInfo* b = Registry::instance().find(*base)) return b->field(n);
    return nullptr;
}

const OperationInfo* TypeInfo::op(const char* n) const {
    for (const OperationInfo& o : ownOps)
        if (o.name == n) return &o;
    if (base)
        if (const TypeInfo* b = Registry::instance().find(*base)) return b->op(n);
    return nullptr;
}

std::vector<const OperationInfo*> TypeInfo::ops() const {
    std::vector<const OperationInfo*> out;
    if (base)
        if (const TypeInfo* b = Registry::instance().find(*base)) out = b->ops();
    for (const OperationInfo& o : ownOps) out.push_back(&o);
    return out;
}

std::vector<std::string> Registry::componentNames() const {
    std::vector<std::string> names;
    // Enums, records and other entries without a create function are left out.
    for (auto& [n, info] : byName_)
        if (info.create) names.push_back(n);
    return names;
}

Json Registry::describe() const {
    Json types = Json::array();
    for (auto& [name, info] : byName_) {
        Json t;
        t["name"] = info.name;
        if (!info.owner.empty()) t["owner"] = info.owner;
        t["kind"] = info.isEnum ? "enum" : info.isRecord ? "record" : "component";
        if (info.isEnum) {
            Json values = Json::array();
            for (auto& [n, v] : info.enumValues) values.push_back({{"name", n}, {"value", v}});
            t["values"] = values;
            types.push_back(t);
            continue;
        }
        // Defaults come from a fresh instance (records: value-initialised through the field table).
        std::unique_ptr<Component> component = info.create ? info.create() : nullptr;
        std::shared_ptr<void> record = info.makeRecord ? info.makeRecord() : nullptr;
        // The two owners above keep the instance alive until the end of this pass, by which time
        // the defaults have been written to JSON. A type with neither factory still lists its
        // fields, but without defaults.
        void* instance = component ? static_cast<void*>(component.get()) : record.get();
        Json fields = Json::array();
        for (const FieldInfo* f : info.fields()) {
            Json jf;
            jf["name"] = f->name;
            jf["type"] = f->type().name();
            if (instance) jf["default"] = f->type().write(f->access(instance));
            if (!f->designer) jf["runtime"] = true;
            fields.push_back(jf);
        }
        t["fields"] = fields;
        if (!info.isRecord) {
            Json ops = Json::array();
            for (const OperationInfo* o : info.ops()) {
                Json jo;
                jo["name"] = o->name;
                if (!o->argument.empty()) jo["argument"] = o->argument;
                if (o->isRoutine) jo["routine"] = true;
                ops.push_back(jo);
            }
            t["operations"] = ops;
        }
        types.push_back(t);
    }
    return types;
}

namespace detail {

const TypeInfo& requireType(std::type_index type, const char* what) {
    const TypeInfo* info = Registry::instance().find(type);
    if (!info)
        throw std::logic_error(std::string(what) + " type " + type.name() +
                               " is used in a field but not registered");
    return *info;
}

// Reports problems through ctx and carries on, so one bad key does not stop the others from being
// read. Fields that j does not mention are not touched and keep the value dst already had.
void readRecord(const TypeInfo& info, const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) {
    if (!j.is_object()) {
        ctx.error(ptr, "expected a " + info.name + " record (an object), got " + jsonTypeName(j));
        return;
    }
    std::vector<std::string> names;
    for (const FieldInfo* f : info.fields()) names.push_back(f->name);
    for (auto& [key, value] : j.items()) {
        const FieldInfo* f = info.field(key);
        // A field not marked designer is refused just like a misspelt one, so data cannot set
        // runtime fields.
        if (!f || !f->designer) {
            ctx.error(ptr + "/" + jsonPointerToken(key),
                      "unknown field '" + key + "' of " + info.name + didYouMean(key, names));
            continue;
        }
        // The pointer grows by one token per level: key "speed" in a record at "/stats" is read
        // with "/stats/speed", so nested errors name their exact place.
        f->type().read(value, f->access(dst), ctx, ptr + "/" + jsonPointerToken(key));
    }
}

Json writeRecord(const TypeInfo& info, const void* src) {
    Json out = Json::object();
    // The cast is needed because access takes a mutable pointer; here the result is only handed to
    // write.
    for (const FieldInfo* f : info.fields())
        out[f->name] = f->type().write(f->access(const_cast<void*>(src)));
    return out;
}

// Finds which field holds the address addr and appends its path. If field "stats" matches and its
// type reports ".speed" in sub, path gains ".stats.speed". Without a match path is left as it was,
// since each field gets its own sub.
bool locateInFields(const TypeInfo& info, const void* owner, const void* addr, std::string& path) {
    for (const FieldInfo* f : info.fields()) {
        std::string sub;
        if (f->type().locate(f->access(const_cast<void*>(owner)), addr, sub)) {
            path += "." + f->name + sub;
            return true;
        }
    }
    return false;
}

}  // namespace detail

std::string componentTypeNameOf(std::type_index type) {
    if (type == std::type_index(typeid(Transform))) return "Transform";  // built in, not registered
    const TypeInfo* info = Registry::instance().find(type);
    return info ? info->name : "Component";
}

}  // namespace wf
