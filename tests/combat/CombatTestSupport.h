#pragma once
// Scene pieces for the combat tests: a throwaway content folder holding the
// templates a fight needs (death bodies, sound objects, carriers), and
// JSON builders for fighters, carriers and ground.

#include "tests/support/SceneText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace wf::combat {

using test::scene;
using test::vec;

/// A flat ground box 200 × 1 × 200 whose top face is at y = 0.
std::string ground();
/// A fighter: a CharacterController (height 2, origin at its centre), a Status with
/// `statusFields` and `more` components (JSON entries, comma-separated).
std::string fighter(const std::string& name, const std::string& tag, Vec3 position,
                    const std::string& statusFields = "", const std::string& more = "");

/// Counts "DisableCoins" messages. Registered as "TestCoinListener".
class CoinListener : public Component {
public:
    int disabled = 0;
    void DisableCoins() { ++disabled; }
};

/// A world over a temporary content folder. Templates written by default:
/// "templates/death.json" (object "DeathBody"), "templates/sound.json" ("Sound"),
/// "templates/item-a.json" ("ItemA", rotated 90° about y) and "templates/item-b.json" ("ItemB").
class CombatWorld {
public:
    CombatWorld();
    CombatWorld(const CombatWorld&) = delete;
    CombatWorld& operator=(const CombatWorld&) = delete;

    /// Writes a file under the content folder (a template, a clip, a controller).
    void write(const std::string& relative, const std::string& text) const;
    /// Builds the world (once) and loads the scene made of `objects`.
    void load(const std::vector<std::string>& objects);
    /// The same as build index 1 of a two-level game (index 0 a bare menu), so scene loads work;
    /// scene loads are counted in `sceneLoads`.
    void loadLevel(const std::vector<std::string>& objects);
    int sceneLoads = 0;

    TestWorld& w() { return *w_; }
    World& world() { return w_->world(); }
    void step(int frames = 1) { w_->step(frames); }
    GameObject& object(const std::string& name) { return w_->object(name); }
    template <class T>
    T& component(const std::string& objectName) {
        return w_->component<T>(objectName);
    }
    /// Live objects with this name.
    int count(const std::string& name);
    /// Clones a template of the content folder at a pose.
    GameObject& spawn(const std::string& templatePath, Vec3 position, Vec3 euler = {0, 0, 0});

private:
    test::TempFolder content_{"combat"};
    std::unique_ptr<TestWorld> w_;
};

}  // namespace wf::combat
