/*
 * Sets one field of a live component from JSON by reading into a scratch component of the same
 * type, resolving references against the running scene, and copying the result over once no error
 * is recorded.
 */
#include "app/FieldEdit.h"

#include "app/ObjectPath.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

std::vector<std::string> setFieldFromJson(World& world, Component& component, const FieldInfo& field,
                                          const Json& value, const std::string& where) {
    // Read into a copy first, so that a half-read value (a list with one bad entry) changes nothing.
    const FieldType& type = field.type();
    void* target = field.access(&component);
    std::unique_ptr<Component> scratch =
        component.typeInfo() && component.typeInfo()->create ? component.typeInfo()->create() : nullptr;
    void* staging = scratch ? field.access(scratch.get()) : target;
    // The scratch starts from the live value, so whatever the reader leaves untouched keeps its
    // current content.
    if (scratch) type.copy(target, staging);

    ReadContext ctx;
    ctx.file = where;
    ctx.assets = &world.assets();
    type.read(value, staging, ctx, "value");
    for (ReadContext::PendingRef& r : ctx.refs) {
        GameObject* object = findObjectByPath(world, r.target);
        const Handle h = object ? r.resolve(*object) : Handle{};
        if (!h) {
            ctx.error("value", "no object '" + r.target + "' with a " + r.wanted + " in the running scene");
            continue;
        }
        // Assigned before the copy below, which then carries the resolved references to the live
        // field along with the rest.
        r.ref->assignHandle(&world, h);
    }
    if (ctx.errors.empty() && scratch) type.copy(staging, target);
    return ctx.errors;
}

}  // namespace wf
