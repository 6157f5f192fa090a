/*
 * Collects scene checks in one list, runs them over a scene document, and offers a walk over that
 * document's components. Both registration constructors store the form that takes a scene count,
 * so sceneWarnings needs a single loop, and its output follows registration order.
 */
#include "engine/core/SceneWarnings.h"

namespace wf {

namespace {
std::vector<GameSceneWarningCheck>& checks() {
    // Built on first use, so a static registration in another source file can add to it whatever
    // order the files initialise in.
    static std::vector<GameSceneWarningCheck> all;
    return all;
}
}  // namespace

SceneWarningRegistration::SceneWarningRegistration(SceneWarningCheck check) {
    checks().push_back(
        [check = std::move(check)](const Json& scene, const std::string& fileName, int,
                                   std::vector<std::string>& warnings) { check(scene, fileName, warnings); });
}

SceneWarningRegistration::SceneWarningRegistration(GameSceneWarningCheck check) {
    checks().push_back(std::move(check));
}

namespace {
// Skips entries of the wrong type, but they still use up their index, so pointers match the
// document: after a number at components[0], the next component is visited as "/components/1".
void visitObject(const Json& object, const std::string& at,
                 const std::function<void(const Json&, const std::string&)>& visit) {
    if (!object.is_object()) return;
    if (const auto c = object.find("components"); c != object.end() && c->is_array())
        for (size_t i = 0; i < c->size(); ++i)
            if ((*c)[i].is_object()) visit((*c)[i], at + "/components/" + std::to_string(i));
    if (const auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i)
            visitObject((*kids)[i], at + "/children/" + std::to_string(i), visit);
}
}  // namespace

void forEachSceneComponent(
    const Json& scene, const std::function<void(const Json& component, const std::string& pointer)>& visit) {
    const auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i)
        visitObject((*objects)[i], "/objects/" + std::to_string(i), visit);
}

std::vector<std::string> sceneWarnings(const Json& scene, const std::string& fileName, int sceneCount) {
    std::vector<std::string> out;
    for (const GameSceneWarningCheck& c : checks()) c(scene, fileName, sceneCount, out);
    return out;
}

}  // namespace wf
