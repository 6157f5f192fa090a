/*
 * Applies one timeline action to the running world, going from the widest target to the narrowest:
 * the time scale, then an object, then one of its components. Names are resolved afresh on each
 * run, so an action acts on whatever object answers to the path at that moment. A failed lookup
 * logs an error starting with the action's source position and leaves the scene unchanged.
 */
#include "app/TimelineActions.h"

#include "app/FieldEdit.h"
#include "app/ObjectPath.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

namespace {

// Walks up the base types by name; a base that is not registered ends the walk with false, as does
// null type info.
bool isA(const TypeInfo* info, const std::string& name) {
    while (info) {
        if (info->name == name) return true;
        info = info->base ? Registry::instance().find(*info->base) : nullptr;
    }
    return false;
}

// Returns the first live match, or null. Without a component name, the first component offering
// the operation a.name is taken; with one, a derived type also matches. A match always has type
// info, which the field lookup in runTimelineAction relies on.
Component* componentOf(GameObject& o, const TimelineAction& a) {
    for (auto& c : o.components()) {
        if (!o.world().componentAt(c->handle())) continue;  // removed, not yet dropped
        if (a.component.empty() ? c->typeInfo() && c->typeInfo()->op(a.name)
                                : isA(c->typeInfo(), a.component))
            return c.get();
    }
    return nullptr;
}

}  // namespace

void runTimelineAction(World& world, const TimelineAction& a) {
    using Kind = TimelineAction::Kind;
    if (a.kind == Kind::TimeScale) {
        world.setTimeScale(a.timeScale);
        return;
    }
    GameObject* o = findObjectByPath(world, a.object);
    if (!o) {
        world.log().error(a.where + ": no object '" + a.object + "' in the running scene");
        return;
    }
    Value arg = a.arg;
    // An object argument replaces the plain one. It is resolved before any dispatch, so a missing
    // target stops the action before a message or call goes out.
    if (a.argObject) {
        GameObject* target = findObjectByPath(world, *a.argObject);
        if (!target) {
            world.log().error(a.where + ": no object '" + *a.argObject + "' to pass in the running scene");
            return;
        }
        arg = Value(Ref<GameObject>(target));
    }
    if (a.kind == Kind::Message) {
        if (a.children)
            o->broadcastMessage(a.name, arg, true);
        else
            o->sendMessage(a.name, arg, true);
        return;
    }
    // GameObject and Transform are handled by name here, before the component search.
    if (a.kind == Kind::Set && a.component == "GameObject") {
        o->setActive(a.value.get<bool>());
        return;
    }
    // The value must hold three numbers, in x, y, z order. A name not matched below sets the local
    // scale.
    if (a.kind == Kind::Set && a.component == "Transform") {
        // Moving the transform teleports a character controller or body on it.
        const Vec3 v{a.value[0].get<float>(), a.value[1].get<float>(), a.value[2].get<float>()};
        Transform& t = o->transform();
        if (a.name == "position")
            t.setPosition(v);
        else if (a.name == "localPosition")
            t.setLocalPosition(v);
        else if (a.name == "eulerAngles")
            t.setEulerAngles(v);
        else if (a.name == "localEulerAngles")
            t.setLocalEulerAngles(v);
        else
            t.setLocalScale(v);
        return;
    }
    Component* c = componentOf(*o, a);
    if (!c) {
        world.log().error(a.where + ": '" + o->name() + "' has no " +
                          (a.component.empty() ? "component with the operation '" + a.name + "'"
                                               : "component " + a.component));
        return;
    }
    if (a.kind == Kind::Call) {
        world.callOperation(*c, a.name, arg, a.where.c_str());
        return;
    }
    // A registered field wins over the built-in enabled flag. setFieldFromJson can return several
    // errors, and each gets its own log line.
    if (const FieldInfo* f = c->typeInfo()->field(a.name)) {
        for (const std::string& e : setFieldFromJson(world, *c, *f, a.value, a.where)) world.log().error(e);
    } else  // "enabled", checked when the timeline was read
        c->setEnabled(a.value.get<bool>());
}

}  // namespace wf
