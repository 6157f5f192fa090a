// The level check's designer warnings for scene numbers outside the build list and for empty
// entries in an attack's sound list: what each finds, by file and JSON pointer, and that the
// game check reports them without refusing the game.

#include "engine/core/LevelLoader.h"
#include "engine/core/SceneWarnings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace wf {
namespace {

// A scene of one object with the given components, and optionally a button calling `onClick`.
std::string sceneOf(const std::string& components, const std::string& onClick = "") {
    // The parts are joined as raw text, so a caller separates several components with commas.
    // "Thing" has to stay the first object, because the expected pointers start with /objects/0.
    std::string scene = R"({"objects": [{"name": "Thing", "components": [)" + components + "]}";
    if (!onClick.empty())
        scene +=
            R"(, {"name": "Canvas", "children": [{"name": "Attack", "components": [{"type": "Button", "fields": {"onClick": [)" +
            onClick + "]}}]}]}";
    // Closes the object list and the scene whether or not the canvas was added in between.
    return scene + "]}";
}

// A click handler that calls Attack on the object sceneOf names "Thing". It is what makes the
// touch controller's sound list matter: the same component is reported with this button and passed
// over without it.
const char* const kTouchAttack =
    R"({"target": "Thing", "component": "CameraRelativeControlMy", "operation": "Attack"})";
// The shared ending of both sound warnings, for an empty entry and for a list left at its default.
const char* const kEmptySteps =
    "; the attack that reaches it takes control from the motor and never gives it back";

TEST(SceneChecks, WarnOfScenesOutsideTheListAndOfEmptyAttackSounds) {
    struct Case {
        const char* name;
        std::string scene;
        // The length of the game's scene list, so valid numbers run from 0 to one less: with 10
        // scenes, 9 passes and 10 is reported. -1 means there is no list to compare with, and even
        // scene 99 then draws no warning.
        int sceneCount;
        // The full texts in the order they are reported, which follows the components and then the
        // entries within a list.
        std::vector<std::string> warnings;
    };
    // The cases append the component's index and, where one field is at fault, the path to it.
    const std::string p = "scenes/x.json: /objects/0/components/";
    // The sound cases differ in what makes a list count. An explicit list is judged entry by
    // entry, so ["templates/jump-sound.json", "", null] is reported at 1 and 2 but not at 0. A
    // list left out stands for 3 empty combo steps: AttackTrigger is reported for that by itself,
    // CameraRelativeControlMy when a button starts its attack.
    const Case cases[] = {
        {"an exit to the last scene",
         sceneOf(R"({"type": "EndLevel", "fields": {"SceneNumber": 9}})"),
         10,
         {}},
        {"an exit past the end",
         sceneOf(R"({"type": "EndLevel", "fields": {"SceneNumber": 10}})"),
         10,
         {p + "0/fields/SceneNumber: scene 10 is not in the game file's list (0 to 9); the EndLevel cannot "
              "load it"}},
        {"a negative number",
         sceneOf(R"({"type": "EndLevel2", "fields": {"SceneNumber": -1}})"),
         3,
         {p + "0/fields/SceneNumber: scene -1 is not in the game file's list (0 to 2); the EndLevel2 cannot "
              "load it"}},
        {"every field that names a scene",
         sceneOf(R"({"type": "ChangeSceneAfterTime", "fields": {"SceneNumber": 4}},
                    {"type": "Timer", "fields": {"LoadSceneNumber": 4}},
                    {"type": "GameSettings", "fields": {"SceneNumber": 4}},
                    {"type": "Settings", "fields": {"NewGameLevelNumber": 4}})"),
         4,
         {p + "0/fields/SceneNumber: scene 4 is not in the game file's list (0 to 3); the "
              "ChangeSceneAfterTime "
              "cannot load it",
          p + "1/fields/LoadSceneNumber: scene 4 is not in the game file's list (0 to 3); the Timer cannot "
              "load it",
          p + "2/fields/SceneNumber: scene 4 is not in the game file's list (0 to 3); the GameSettings "
              "cannot load "
              "it",
          p + "3/fields/NewGameLevelNumber: scene 4 is not in the game file's list (0 to 3); the Settings "
              "cannot "
              "load it"}},
        {"a scene on its own has no list",
         sceneOf(R"({"type": "EndLevel", "fields": {"SceneNumber": 99}})"),
         -1,
         {}},
        {"an empty and a null step",
         sceneOf(
             R"({"type": "AttackTrigger", "fields": {"attackAudioClip": ["templates/jump-sound.json", "", null]}})"),
         1,
         {p + "0/fields/attackAudioClip/1: the combo step's sound object is empty" + kEmptySteps,
          p + "0/fields/attackAudioClip/2: the combo step's sound object is empty" + kEmptySteps}},
        {"a full list",
         sceneOf(
             R"({"type": "CameraRelativeControlMy", "fields": {"attackAudioClip": ["templates/jump-sound.json"]}})",
             kTouchAttack),
         1,
         {}},
        {"the attack system's default list",
         sceneOf(R"({"type": "AttackTrigger"})"),
         1,
         {p + "0: AttackTrigger has no attackAudioClip list, so its 3 combo steps clone empty entries" +
          kEmptySteps}},
        {"the touch controller's default list with an attack button",
         sceneOf(R"({"type": "CameraRelativeControlMy"})", kTouchAttack),
         1,
         {p +
          "0: CameraRelativeControlMy has no attackAudioClip list, so its 3 combo steps clone empty entries" +
          kEmptySteps}},
        {"nor without one: the list never plays", sceneOf(R"({"type": "CameraRelativeControlMy"})"), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole vectors, so an extra warning, a missing one or a changed order fails the
        // case just as a wrong text does.
        EXPECT_EQ(sceneWarnings(Json::parse(c.scene), "scenes/x.json", c.sceneCount), c.warnings);
    }
}

TEST(SceneChecks, TheGameCheckReportsThemAsWarningsNotErrors) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("wayfarer-scene-checks-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "game.json") << R"({"title": "t", "scenes": ["scenes/a.json"]})";
    // The collider comes first, which makes EndLevel component 1 in the expected pointer. With one
    // scene in the list, scene 1 is the first number past its end.
    std::ofstream(dir / "scenes" / "a.json")
        << R"({"objects": [{"name": "Gate", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
              {"type": "EndLevel", "fields": {"SceneNumber": 1}}]}]})";
    std::vector<std::string> warnings;
    // Errors are returned and warnings go into the vector passed by pointer, so the two kinds can
    // be told apart below.
    const std::vector<std::string> errors = LevelLoader::check((dir / "game.json").string(), &warnings);
    // The results are already in memory, so the folder can go before they are examined, whatever
    // the outcome.
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "scenes/a.json: /objects/0/components/1/fields/SceneNumber: scene 1 is "
                            "not in the game file's list (0 to 0); the EndLevel cannot load it"});
}

}  // namespace
}  // namespace wf
