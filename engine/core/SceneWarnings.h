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

/// A check that also needs the number of scenes in the game file's build list (-1 when the scene
/// is looked at on its own, without a game file).
using GameSceneWarningCheck = std::function<void(const Json& scene, const std::string& fileName,
                                                 int sceneCount, std::vector<std::string>& warnings)>;

/// Registers a check from a static initialiser.
struct SceneWarningRegistration {
    explicit SceneWarningRegistration(SceneWarningCheck check);
    explicit SceneWarningRegistration(GameSceneWarningCheck check);
};

/// Every registered check's warnings for one scene of a game with `sceneCount` scenes (-1: unknown).
std::vector<std::string> sceneWarnings(const Json& scene, const std::string& fileName, int sceneCount = -1);

/// Calls `visit` with every component of a scene document (objects and their children, depth
/// first) and its JSON pointer ("/objects/2/children/0/components/1").
void forEachSceneComponent(
    const Json& scene, const std::function<void(const Json& component, const std::string& pointer)>& visit);

}  // namespace wf
