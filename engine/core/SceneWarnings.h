#pragma once
// Checks of scenes that load but will not play as meant (a part of the level
// the game relies on is missing). Gameplay code registers them next to the
// components they concern; the level check (wayfarer --check) reports what they
// find as warnings, not errors.

#include "engine/core/Field.h"

#include <functional>
#include <string>
#include <vector>

namespace wf {

/// Looks at a scene document (it has loaded without errors) and appends
/// "file: /json/pointer: reason" lines to `warnings`.
using SceneWarningCheck =
    std::function<void(const Json& scene, const std::string& fileName, std::vector<std::string>& warnings)>;

/// Registers a check from a static initialiser.
struct SceneWarningRegistration {
    explicit SceneWarningRegistration(SceneWarningCheck check);
};

/// Every registered check's warnings for one scene.
std::vector<std::string> sceneWarnings(const Json& scene, const std::string& fileName);

}  // namespace wf
