// The level check's warning for a scene number that the game file does not list: an exit, a
// timed change or a round rule that names it cannot load it, and where the number is stored as
// progress, Continue would try it again on every later run.

#include "engine/core/SceneWarnings.h"

#include <string>

namespace wf {

namespace {

struct SceneNumberField {
    const char* type;
    const char* field;
};

// Every designer field of the game that names a scene to load. GameSettings (a siege level's
// round rule) is listed here with the others, since the build list is the level flow's concern.
constexpr SceneNumberField kSceneNumberFields[] = {
    {"EndLevel", "SceneNumber"},  {"EndLevel2", "SceneNumber"},    {"ChangeSceneAfterTime", "SceneNumber"},
    {"Timer", "LoadSceneNumber"}, {"GameSettings", "SceneNumber"}, {"Settings", "NewGameLevelNumber"},
};

const SceneWarningRegistration kSceneNumberCheck([](const Json& scene, const std::string& file,
                                                    int sceneCount, std::vector<std::string>& warnings) {
    if (sceneCount < 0) return;  // a scene on its own: there is no list to hold it against
    forEachSceneComponent(scene, [&](const Json& component, const std::string& at) {
        const std::string type = component.value("type", std::string());
        const auto fields = component.find("fields");
        if (fields == component.end() || !fields->is_object()) return;
        for (const SceneNumberField& f : kSceneNumberFields) {
            if (type != f.type) continue;
            const auto value = fields->find(f.field);
            if (value == fields->end() || !value->is_number_integer()) continue;
            const long long n = value->get<long long>();
            if (n >= 0 && n < sceneCount) continue;
            warnings.push_back(file + ": " + at + "/fields/" + f.field + ": scene " + std::to_string(n) +
                               " is not in the game file's list (0 to " + std::to_string(sceneCount - 1) +
                               "); the " + type + " cannot load it");
        }
    });
});

}  // namespace

}  // namespace wf
