#include "engine/core/SceneWarnings.h"

namespace wf {

namespace {
std::vector<SceneWarningCheck>& checks() {
    static std::vector<SceneWarningCheck> all;
    return all;
}
}  // namespace

SceneWarningRegistration::SceneWarningRegistration(SceneWarningCheck check) {
    checks().push_back(std::move(check));
}

std::vector<std::string> sceneWarnings(const Json& scene, const std::string& fileName) {
    std::vector<std::string> out;
    for (const SceneWarningCheck& c : checks()) c(scene, fileName, out);
    return out;
}

}  // namespace wf
