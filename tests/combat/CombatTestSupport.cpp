/*
 * Builds the JSON scenes and the world that the combat tests run in. The text builders return one
 * object each, while CombatWorld writes templates to its content folder, creates its TestWorld on
 * the first load and keeps it for later ones. Because of that late creation, load or loadLevel has
 * to come before step, spawn, count and the other calls that reach the world; write needs only the
 * folder.
 */
#include "tests/combat/CombatTestSupport.h"

#include "engine/core/LevelLoader.h"

namespace wf::combat {

namespace {
const Registration<CoinListener> kCoinListener("TestCoinListener", [](auto& t) { WF_OPS(t, DisableCoins); });
}  // namespace

std::string ground() {
    return R"({"name": "Ground", "position": [0, -0.5, 0],
               "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]})";
}

std::string fighter(const std::string& name, const std::string& tag, Vec3 position,
                    const std::string& statusFields, const std::string& more) {
    // A deathBody in `statusFields` follows the default one as a duplicate key, and tests that
    // pass one count on the later key winning. The commas are added only for parts that are not
    // empty, as a trailing comma would be invalid JSON.
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" + vec(position) +
           R"(, "components": [{"type": "CharacterController"},
               {"type": "Status", "fields": {"deathBody": "templates/death.json")" +
           (statusFields.empty() ? "" : ", " + statusFields) + "}}" + (more.empty() ? "" : ", " + more) +
           "]}";
}

CombatWorld::CombatWorld() {
    write("templates/death.json", R"({"name": "DeathBody"})");
    write("templates/sound.json", R"({"name": "Sound"})");
    write("templates/item-a.json", R"({"name": "ItemA", "rotation": [0, 90, 0]})");
    write("templates/item-b.json", R"({"name": "ItemB"})");
}

void CombatWorld::write(const std::string& relative, const std::string& text) const {
    content_.write(relative, text);
}

void CombatWorld::load(const std::vector<std::string>& objects) {
    // Keeping the world lets a test load an empty scene first, set a random seed or put an asset,
    // and then load its real scene.
    if (!w_) {
        w_ = std::make_unique<TestWorld>(content_.options());
    }
    w_->load(scene(objects));
}

void CombatWorld::loadLevel(const std::vector<std::string>& objects) {
    write("scenes/menu.json", scene({R"({"name": "Menu"})"}));
    write("scenes/level.json", scene(objects));
    write("game.json", R"({"title": "t", "scenes": ["scenes/menu.json", "scenes/level.json"]})");
    // This load only creates the world, so that the sink can be attached before loadGame. The
    // level's first load is therefore counted and the empty scene is not.
    load({});
    world().setTraceSink([this](const Json& e) {
        if (e.value("event", "") == "scene") ++sceneLoads;
    });
    w_->loadGame("game.json", 1);
}

int CombatWorld::count(const std::string& name) {
    int n = 0;
    for (GameObject* o : world().objects()) n += o->alive() && o->name() == name;
    return n;
}

GameObject& CombatWorld::spawn(const std::string& templatePath, Vec3 position, Vec3 euler) {
    const Asset<Template> t = world().assets().load<Template>(templatePath);
    return world().instantiate(*t, position, fromEuler(euler));
}

}  // namespace wf::combat
