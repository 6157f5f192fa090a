/*
 * Turns a Value into short text by visiting the variant with one overload per stored type; object
 * references show the target's name, strings their quotes.
 */
#include "engine/core/Value.h"

#include "engine/core/GameObject.h"

#include <cstdio>

namespace wf {

std::string Value::describe() const {
    struct Describe {
        std::string operator()(std::monostate) const { return "(none)"; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(float v) const {
            char buf[32];
            // %g gives at most six significant digits, so 0.1f prints as 0.1 and not as its full
            // stored value.
            std::snprintf(buf, sizeof buf, "%g", v);
            return buf;
        }
        std::string operator()(const std::string& v) const { return "\"" + v + "\""; }
        std::string operator()(const Vec3& v) const {
            char buf[96];
            std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
            return buf;
        }
        std::string operator()(const Ref<GameObject>& v) const {
            const GameObject* o = v.get();
            return o ? "object '" + o->name() + "'" : "an empty object reference";
        }
    };
    return std::visit(Describe{}, v_);
}

}  // namespace wf
