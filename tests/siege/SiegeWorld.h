#pragma once
// A world for the siege and prop tests with its own content folder: a "cub"
// projectile template with a Bullet, plain hit-sound and effect templates,
// short generated clips, an arm clip and a death clip for every target.

#include "engine/input/Input.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace wf::siege_test {

class SiegeWorld {
public:
    SiegeWorld();
    SiegeWorld(const SiegeWorld&) = delete;
    SiegeWorld& operator=(const SiegeWorld&) = delete;

    /// Loads {"objects": [...]} from object JSON texts.
    void load(const std::vector<std::string>& objects);
    /// Writes a file into the content folder.
    void write(const std::string& relative, const std::string& text) const { content_.write(relative, text); }

    TestWorld& w() { return *w_; }
    World& world() { return w_->world(); }
    Input& input();
    void step(int frames = 1) { w_->step(frames); }
    GameObject& object(const std::string& name) { return w_->object(name); }

    /// Live objects with this name.
    std::vector<GameObject*> all(const std::string& name);
    int count(const std::string& name) { return static_cast<int>(all(name).size()); }

    /// Length of the generated clips audio/turn.wav and audio/shot.wav, seconds.
    static constexpr float kTurnClipLength = 0.1f;

private:
    test::TempFolder content_{"siege"};
    std::unique_ptr<TestWorld> w_;
};

/// The object JSON of a siege weapon named "Weapon" of component `type` with an own audio source,
/// its muzzle child "Weapon/Muzzle" at (0, 1, 2), the shot's sound "ShotSound" and the arm "Arm",
/// and `fields` (extra JSON members of the component's fields, comma-first) — plus those two
/// objects, so the result is three objects.
std::string weapon(const std::string& type, const std::string& fields = "", const std::string& pose = "");

/// A static trigger box of side 2 named `name` with tag `tag` and `components` (JSON entries).
std::string triggerBox(const std::string& name, const std::string& tag, Vec3 position,
                       const std::string& components);

/// A projectile clone of templates/shot.json, dropped (teleported) to `position`.
GameObject& shoot(SiegeWorld& s, Vec3 position);

}  // namespace wf::siege_test
