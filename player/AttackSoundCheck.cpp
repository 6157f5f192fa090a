// The level check's warning for an empty entry in an attack's sound list. Each combo step clones
// its entry; an empty one ends the attack routine after it took control from the motor, so the
// player cannot steer again. The lists of the touch controller and of the attack system
// (AttackTrigger, in combat/) are the same kind of list and are checked here together.

#include "engine/core/SceneWarnings.h"

#include <string>

namespace wf {

namespace {

// Both components start with three empty entries when level data gives no list.
constexpr size_t kDefaultEntries = 3;

bool isEmptyEntry(const Json& entry) {
    return entry.is_null() || (entry.is_string() && entry.get<std::string>().empty());
}

// Whether a UI button of the scene calls `op` of a `type` component.
bool sceneBinds(const Json& scene, const std::string& type, const std::string& op) {
    bool bound = false;
    forEachSceneComponent(scene, [&](const Json& component, const std::string&) {
        const auto fields = component.find("fields");
        if (fields == component.end() || !fields->is_object()) return;
        const auto calls = fields->find("onClick");
        if (calls == fields->end() || !calls->is_array()) return;
        for (const Json& call : *calls)
            if (call.is_object() && call.value("component", std::string()) == type &&
                call.value("operation", std::string()) == op)
                bound = true;
    });
    return bound;
}

const SceneWarningRegistration kAttackSoundCheck([](const Json& scene, const std::string& file,
                                                    std::vector<std::string>& warnings) {
    // The touch controller's Attack is called by a button; without one the default list never plays.
    const bool touchAttackBound = sceneBinds(scene, "CameraRelativeControlMy", "Attack");
    forEachSceneComponent(scene, [&](const Json& component, const std::string& at) {
        const std::string type = component.value("type", std::string());
        if (type != "CameraRelativeControlMy" && type != "AttackTrigger") return;
        const auto fields = component.find("fields");
        const Json* list = nullptr;
        if (fields != component.end() && fields->is_object())
            if (const auto l = fields->find("attackAudioClip"); l != fields->end() && l->is_array())
                list = &*l;
        const std::string why =
            "; the attack that reaches it takes control from the motor and never gives it back";
        if (!list) {
            if (type == "AttackTrigger" || touchAttackBound)
                warnings.push_back(file + ": " + at + ": " + type + " has no attackAudioClip list, so its " +
                                   std::to_string(kDefaultEntries) + " combo steps clone empty entries" +
                                   why);
            return;
        }
        for (size_t i = 0; i < list->size(); ++i)
            if (isEmptyEntry((*list)[i]))
                warnings.push_back(file + ": " + at + "/fields/attackAudioClip/" + std::to_string(i) +
                                   ": the combo step's sound object is empty" + why);
    });
});

}  // namespace

}  // namespace wf
