/*
 * Builds scene JSON by joining strings. The pieces nest: ground() calls box(), box() calls vec(),
 * and scene() wraps the finished objects. Text goes in unescaped, so names and extra fields must
 * already be valid inside JSON.
 */
#include "tests/support/SceneText.h"

#include <sstream>

namespace wf::test {

std::string scene(const std::vector<std::string>& objects) {
    std::string out = R"({"objects": [)";
    for (size_t i = 0; i < objects.size(); ++i) out += (i ? ", " : "") + objects[i];
    return out + "]}";
}

std::string scene(const std::string& objectsJson) {
    return R"({"objects": [)" + objectsJson + "]}";
}

std::string scene(const char* objectsJson) {
    // The explicit std::string selects the other overload; passing the pointer on would recurse
    // without end.
    return scene(std::string(objectsJson));
}

std::string vec(Vec3 v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

std::string box(const std::string& name, Vec3 position, Vec3 size, const std::string& colliderFields,
                Vec3 rotation) {
    return R"({"name": ")" + name + R"(", "position": )" + vec(position) + R"(, "rotation": )" +
           vec(rotation) + R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + vec(size) +
           (colliderFields.empty() ? "" : ", " + colliderFields) + "}}]}";
}

std::string ground(float top, const std::string& colliderFields, const std::string& name) {
    // The box is 1 high, so its centre sits half a unit below the top face: top 3 gives y 2.5.
    return box(name, {0, top - 0.5f, 0}, {200, 1, 200}, colliderFields);
}

}  // namespace wf::test
