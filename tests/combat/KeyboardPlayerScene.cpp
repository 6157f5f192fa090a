/*
 * Sets up a character driven by keyboard and mouse and records what the game creates while it
 * runs. FixtureContent writes clips, templates and icons to a temporary folder, sceneJson
 * describes the ground, player and camera in JSON that names those files, and the
 * KeyboardPlayerScene constructor loads the result and runs one frame. The files must exist before
 * the load, which holds because `content` is declared, and so built, before `w`. Tests then reach
 * the components through the accessors, advance time with stepUntil and read creation times
 * gathered from the trace.
 */
#include "tests/combat/KeyboardPlayerScene.h"

#include "combat/AttackTrigger.h"
#include "engine/anim/Animation.h"
#include "engine/core/Image.h"
#include "engine/input/InputModule.h"
#include "player/ARPGcamera.h"
#include "player/CharacterMotor.h"
#include "player/FPSInputController.h"

#include <filesystem>

namespace wf::keys {

namespace {

// Each name serves both as a clip file name and as the PlayerAnimation field that refers to that
// clip, so renaming one here changes the field written to the scene as well.
const char* const kMoves[] = {"idle", "run",  "right",    "left",        "back",
                              "jump", "hurt", "swimming", "swimmingIdle"};

// Clips nod the model child, so none of them moves the controller's own object.
std::string clip(const std::string& name, float length, const char* wrap) {
    // The track has two keys, no rotation at time 0 and 20 degrees about x at `length`, so the
    // motion fills the whole clip.
    return R"({"name": ")" + name + R"(", "length": )" + std::to_string(length) + R"(, "wrapMode": ")" +
           wrap + R"(", "tracks": [{"path": "Model", "rotation": [[0, [0, 0, 0]], [)" +
           std::to_string(length) + R"(, [20, 0, 0]]]}]})";
}

std::string clipPath(const std::string& name) {
    return "anim/" + name + ".json";
}

Json sceneJson(const KeyboardPlayerOptions& options) {
    Json clips = Json::array();
    for (const char* name : kMoves) clips.push_back(clipPath(name));
    for (int i = 1; i <= 3; ++i) {
        clips.push_back(clipPath("atk" + std::to_string(i)));
        clips.push_back(clipPath("sk" + std::to_string(i)));
    }
    Json selector = Json::object();
    for (const char* name : kMoves) selector[name] = clipPath(name);

    Json attack = defaultAttackFields();
    for (auto& [key, value] : options.attack.items()) {
        // A null removes a default so that the component's own value applies. For attackPoint the
        // null is kept and written to the scene, which lets a test state explicitly that there is
        // no attack point.
        if (value.is_null() && key != "attackPoint")
            attack.erase(key);
        else
            attack[key] = value;
    }

    // The braces decide the JSON shape: a list made only of pairs that begin with a string becomes
    // an object, and other lists become arrays. The child names matter too, as the clips animate
    // "Model" and the default attack fields point to "Player/AttackPoint".
    Json player = {{"name", "Player"},
                   {"position", {0, 1.0, 0}},
                   {"components",
                    {{{"type", "CharacterController"}},
                     {{"type", "CharacterMotor"}},
                     {{"type", "FPSInputController"}, {"fields", {{"grounded", true}}}},
                     {{"type", "Animation"}, {"fields", {{"clips", clips}}}},
                     {{"type", "PlayerAnimation"}, {"fields", selector}},
                     {{"type", "AttackTrigger"}, {"fields", attack}}}},
                   {"children", {{{"name", "Model"}}, {{"name", "AttackPoint"}, {"position", {0, 1, 0.5}}}}}};
    Json objects = {{{"name", "Ground"},
                     {"position", {0, -0.5, 0}},
                     {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {200, 1, 200}}}}}}}},
                    player,
                    {{"name", "Main Camera"},
                     {"tag", "MainCamera"},
                     {"position", {0, 3, -5}},
                     {"rotation", {20, 0, 0}},
                     {"components", {{{"type", "ARPGcamera"}}}}}};
    for (const Json& o : options.more) objects.push_back(o);
    return {{"objects", objects}};
}

}  // namespace

// The TempFolder base is constructed first, so the folder is ready for the writes in this body.
FixtureContent::FixtureContent() : TempFolder("keys") {
    for (const char* name : kMoves) write(clipPath(name), clip(name, 1, "Loop"));
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        // Attack and skill clips play once and differ in length, 0.4 s against 1 s, while the
        // movement clips loop.
        write(clipPath("atk" + n), clip("atk" + n, 0.4f, "Once"));
        write(clipPath("sk" + n), clip("sk" + n, 1.0f, "Once"));
        write("templates/bolt" + n + ".json",
              R"({"name": "Bolt)" + n + R"(", "components": [{"type": "BulletStatus"}]})");
        write("templates/swing" + n + ".json", R"({"name": "Swing)" + n + R"("})");
    }
    write("templates/slash.json", R"({"name": "Slash", "components": [{"type": "BulletStatus"}]})");
    write("templates/point.json", R"({"name": "Cloned Point"})");
    for (int i = 0; i < 9; ++i) {
        Image icon;
        icon.width = icon.height = 2;
        // A 2 × 2 image with 4 bytes per pixel needs 16 bytes. The fill value runs from 0 to 8 ×
        // 20 = 160, which fits a byte and gives each icon its own content.
        icon.rgba.assign(16, static_cast<std::uint8_t>(20 * i));
        std::filesystem::create_directories(path() / "icons");
        icon.savePng(file("icons/s" + std::to_string(i) + ".png"));
    }
}

// The prefab, combo, sound and skill lists have three entries each, in the order of the files
// numbered 1 to 3. `str` and `matk` differ, so a test can tell which of them was used.
Json defaultAttackFields() {
    return {{"attackPoint", "Player/AttackPoint"},
            {"attackPrefab", "templates/slash.json"},
            {"skillPrefab", {"templates/bolt1.json", "templates/bolt2.json", "templates/bolt3.json"}},
            {"attackCombo", {clipPath("atk1"), clipPath("atk2"), clipPath("atk3")}},
            {"attackAudioClip", {"templates/swing1.json", "templates/swing2.json", "templates/swing3.json"}},
            {"skillAnimation", {clipPath("sk1"), clipPath("sk2"), clipPath("sk3")}},
            {"str", 7},
            {"matk", 3}};
}

KeyboardPlayerScene::KeyboardPlayerScene(const KeyboardPlayerOptions& options) : w(content.options()) {
    // Attached before the load, so creations reported during the load or the first frame are
    // recorded as well.
    w->setTraceSink([this](const Json& e) {
        if (e.value("event", "") == "create") creations.push_back({e["object"], e["time"].get<double>()});
    });
    w.load(sceneJson(options).dump());
    w.step();
}

AttackTrigger& KeyboardPlayerScene::attacks() {
    return w.component<AttackTrigger>("Player");
}
Animation& KeyboardPlayerScene::animation() {
    return w.component<Animation>("Player");
}
CharacterMotor& KeyboardPlayerScene::motor() {
    return w.component<CharacterMotor>("Player");
}
FPSInputController& KeyboardPlayerScene::drive() {
    return w.component<FPSInputController>("Player");
}
ARPGcamera& KeyboardPlayerScene::camera() {
    return w.component<ARPGcamera>("Main Camera");
}
Input& KeyboardPlayerScene::input() {
    return inputOf(w.world());
}

// Times come out in the order the trace reported them, with one entry per object when several
// share the name, and the list is empty when there was none.
std::vector<double> KeyboardPlayerScene::createdAt(const std::string& name) const {
    std::vector<double> out;
    for (const Creation& c : creations)
        if (c.name == name) out.push_back(c.time);
    return out;
}

// The slack of 1e-9 keeps rounding in the summed frame times from costing an extra frame when the
// time lands a hair below `t`. Game time has to be advancing: with a time scale of 0 the loop
// would not end, so paused scenes are stepped directly.
void KeyboardPlayerScene::stepUntil(double t) {
    while (w->time().time < t - 1e-9) w.step();
}

double KeyboardPlayerScene::now() {
    return w->time().time;
}

}  // namespace wf::keys
