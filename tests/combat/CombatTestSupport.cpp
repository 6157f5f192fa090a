#include "tests/combat/CombatTestSupport.h"

#include "engine/core/LevelLoader.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace wf::combat {

namespace {
const Registration<CoinListener> kCoinListener("TestCoinListener", [](auto& t) { WF_OPS(t, DisableCoins); });
}  // namespace

std::string vec(Vec3 v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

std::string scene(const std::vector<std::string>& objects) {
    std::string out = R"({"objects": [)";
    for (size_t i = 0; i < objects.size(); ++i) out += (i ? ", " : "") + objects[i];
    return out + "]}";
}

std::string ground() {
    return R"({"name": "Ground", "position": [0, -0.5, 0],
               "components": [{"type": "BoxCollider", "fields": {"size": [200, 1, 200]}}]})";
}

std::string fighter(const std::string& name, const std::string& tag, Vec3 position,
                    const std::string& statusFields, const std::string& more) {
    return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": )" + vec(position) +
           R"(, "components": [{"type": "CharacterController"},
               {"type": "Status", "fields": {"deathBody": "templates/death.json")" +
           (statusFields.empty() ? "" : ", " + statusFields) + "}}" + (more.empty() ? "" : ", " + more) +
           "]}";
}

CombatWorld::CombatWorld() {
    static std::atomic<int> counter{0};
    root_ = std::filesystem::temp_directory_path() /
            ("wayfarer-combat-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    write("templates/death.json", R"({"name": "DeathBody"})");
    write("templates/sound.json", R"({"name": "Sound"})");
    write("templates/item-a.json", R"({"name": "ItemA", "rotation": [0, 90, 0]})");
    write("templates/item-b.json", R"({"name": "ItemB"})");
}

CombatWorld::~CombatWorld() {
    w_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void CombatWorld::write(const std::string& relative, const std::string& text) const {
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void CombatWorld::load(const std::vector<std::string>& objects) {
    if (!w_) {
        WorldOptions options = TestWorld::defaultOptions();
        options.contentRoot = root_.string();
        w_ = std::make_unique<TestWorld>(options);
    }
    w_->load(scene(objects));
}

void CombatWorld::loadLevel(const std::vector<std::string>& objects) {
    write("scenes/menu.json", scene({R"({"name": "Menu"})"}));
    write("scenes/level.json", scene(objects));
    write("game.json", R"({"title": "t", "scenes": ["scenes/menu.json", "scenes/level.json"]})");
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
