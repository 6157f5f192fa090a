// The level check's warning for a camera that the camera-tested trigger texts cannot see.

#include "engine/core/Core.h"
#include "engine/core/SceneWarnings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace wf {
namespace {

// Builds a scene whose object order fixes the pointers expected in the warnings. Ground is
// /objects/0, Caption is /objects/1 with the text as its second component, hence
// /objects/1/components/1, and the camera is /objects/2. A non-empty `cameraParent` puts a Rig
// there instead and moves the camera to /objects/2/children/0. The component arguments are raw
// JSON arrays, so "[]" makes a rig without components, while "" makes no rig at all.
std::string sceneWith(const std::string& textType, const std::string& cameraComponents,
                      const std::string& cameraParent = "") {
    const std::string camera =
        R"({"name": "Main Camera", "tag": "MainCamera", "components": )" + cameraComponents + "}";
    return R"({"objects": [
        {"name": "Ground"},
        {"name": "Caption", "components": [{"type": "BoxCollider", "fields": {"isTrigger": true}},
                                            {"type": ")" +
           textType + R"("}]},
        )" +
           (cameraParent.empty()
                ? camera
                : R"({"name": "Rig", "components": )" + cameraParent + R"(, "children": [)" + camera + "]}") +
           "]}";
}

TEST(CameraCheck, WarnsOfACameraWithoutAColliderAndAKinematicBody) {
    const std::string collider = R"({"type": "SphereCollider", "fields": {"radius": 0.3}})";
    const std::string kinematic = R"({"type": "Rigidbody", "fields": {"isKinematic": true}})";
    // Without the isKinematic field the body counts as dynamic, which the check treats like having
    // no kinematic body.
    const std::string dynamic = R"({"type": "Rigidbody"})";
    struct Case {
        const char* name;
        std::string scene;
        const char* warning;  // "" for none
    };
    // The warning lists just the parts that are absent, so the cases go through both missing,
    // either one missing and none missing. A kinematic body on the parent satisfies the rule as
    // well as one on the camera itself. The last two cases use text types outside the rule and a
    // completely bare camera, which must pass without a warning.
    const Case cases[] = {
        {"bare camera", sceneWith("TriggerTextReclama2", "[]"),
         "scenes/x.json: /objects/2: the camera 'Main Camera' needs a collider and a kinematic Rigidbody for "
         "the TriggerTextReclama2 at /objects/1/components/1 to see it enter"},
        {"collider only", sceneWith("TriggerTextfinal", "[" + collider + "]"),
         "scenes/x.json: /objects/2: the camera 'Main Camera' needs a kinematic Rigidbody for the "
         "TriggerTextfinal at /objects/1/components/1 to see it enter"},
        {"a body that falls", sceneWith("TriggerTextReclama", "[" + collider + ", " + dynamic + "]"),
         "scenes/x.json: /objects/2: the camera 'Main Camera' needs a kinematic Rigidbody for the "
         "TriggerTextReclama at /objects/1/components/1 to see it enter"},
        {"body only", sceneWith("TriggerTextReclama", "[" + kinematic + "]"),
         "scenes/x.json: /objects/2: the camera 'Main Camera' needs a collider for the TriggerTextReclama at "
         "/objects/1/components/1 to see it enter"},
        {"collider and kinematic body",
         sceneWith("TriggerTextReclama2", "[" + collider + ", " + kinematic + "]"), ""},
        {"kinematic body on a parent",
         sceneWith("TriggerTextReclama2", "[" + collider + "]", "[" + kinematic + "]"), ""},
        {"a camera below a rig is named by its pointer", sceneWith("TriggerTextReclama2", "[]", "[]"),
         "scenes/x.json: /objects/2/children/0: the camera 'Main Camera' needs a collider and a kinematic "
         "Rigidbody for the TriggerTextReclama2 at /objects/1/components/1 to see it enter"},
        {"texts the player shows need nothing of the camera", sceneWith("TriggerText", "[]"), ""},
        {"nor do the other members", sceneWith("TriggerTextReclama3", "[]"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is checked as parsed JSON; the path serves as the prefix of the message, and
        // no such file is created here.
        const std::vector<std::string> warnings = sceneWarnings(Json::parse(c.scene), "scenes/x.json");
        if (std::string(c.warning).empty()) {
            // The message is built from front() only when there is a warning, since front() on an
            // empty vector is undefined.
            EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front());
        } else {
            // Comparing the whole list checks the exact wording and also that the camera is
            // reported once.
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        }
    }
}

TEST(CameraCheck, TheGameCheckReportsItAsAWarningNotAnError) {
    // The process id in the directory name keeps test processes running at the same time from
    // writing into each other's files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("wayfarer-camera-check-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // Each stream is a temporary that is flushed and closed at the end of its statement, so both
    // files are complete before the check reads them.
    std::ofstream(dir / "game.json") << R"({"title": "t", "scenes": ["scenes/a.json"]})";
    std::ofstream(dir / "scenes" / "a.json") << sceneWith("TriggerTextfinal", "[]");
    std::vector<std::string> warnings;
    const std::vector<std::string> errors = LevelLoader::check((dir / "game.json").string(), &warnings);
    // The directory is removed before the first expectation, so a failing ASSERT, which leaves the
    // test early, does not leave files behind.
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(errors.empty());
    // This has to be an ASSERT, because the next statement reads warnings[0].
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("scenes/a.json: /objects/2: the camera 'Main Camera' needs"))
        << warnings[0];
}

}  // namespace
}  // namespace wf
