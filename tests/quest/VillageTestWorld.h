#pragma once
// A world for the village's component tests (quests, doors, pickups, NPCs),
// over a throwaway content folder with the assets they name:
//   templates/effect.json    an object named "Effect" (sounds, sparkles)
//   templates/goods-a.json   "Goods A";  templates/goods-b.json  "Goods B"
//   anim/idle.json 1.0 s "Idle", anim/rotate.json "Rotate", anim/say.json 0.5 s "Say",
//   anim/open.json 0.5 s "Open" (turns the object 90°), anim/swing.json 0.4 s "Swing"
//   anim/door.json           an animator controller: bool "Open" between "Closed" and "Opened"
//   audio/voice-a.wav, audio/voice-b.wav   tones of 0.3 s and 2 s
//   ui/missing.png, ui/found.png           sprites
// The player is a bare character controller tagged "Player" that tests move
// by hand; each frame is one physics tick.

#include "engine/audio/AudioClip.h"
#include "engine/core/Image.h"
#include "engine/ui/Sprite.h"
#include "tests/support/SceneText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <cctype>
#include <string>
#include <vector>

namespace wf::village {

using test::vec;

/// The player object: a character controller (height 2, radius 0.4) tagged "Player".
inline std::string playerObject(Vec3 position, const std::string& moreComponents = "") {
    return R"({"name": "Player", "tag": "Player", "position": )" + vec(position) +
           R"(, "components": [{"type": "CharacterController", "fields": {"radius": 0.4}})" +
           (moreComponents.empty() ? "" : ", " + moreComponents) + "]}";
}

/// A trigger box of `size` at `position` with `components` (comma-separated JSON entries) before its
/// collider.
inline std::string triggerObject(const std::string& name, Vec3 position, const std::string& components,
                                 Vec3 size = {2, 2, 2}) {
    return R"({"name": ")" + name + R"(", "position": )" + vec(position) + R"(, "components": [)" +
           components + (components.empty() ? "" : ", ") +
           R"({"type": "BoxCollider", "fields": {"isTrigger": true, "size": )" + vec(size) + "}}]}";
}

class VillageTestWorld {
public:
    explicit VillageTestWorld(WorldOptions o = TestWorld::defaultOptions())
        : content_("village"), w_(withContent(o)) {
        writeContent();
        AssetStore& assets = w_->assets();
        assets.put<AudioClip>("audio/voice-a.wav", AudioClip::tone(300, 0.3f, 0.5f, "voice-a"));
        assets.put<AudioClip>("audio/voice-b.wav", AudioClip::tone(500, 2.0f, 0.5f, "voice-b"));
        for (const char* name : {"missing", "found"}) {
            auto image = std::make_shared<Image>();
            image->width = image->height = 2;
            image->rgba.assign(16, 200);
            assets.put<Sprite>(std::string("ui/") + name + ".png",
                               std::make_shared<Sprite>(Sprite::whole(image)));
        }
        w_->setTraceSink([this](const Json& e) {
            if (e.value("event", "") == "sound") sounds.push_back(e["clip"].get<std::string>());
        });
    }
    VillageTestWorld(const VillageTestWorld&) = delete;
    VillageTestWorld& operator=(const VillageTestWorld&) = delete;

    TestWorld& w() { return w_; }
    World& world() { return w_.world(); }

    /// Builds the scene from object JSON texts.
    void load(const std::vector<std::string>& objects) {
        std::string s = R"({"objects": [)";
        for (size_t i = 0; i < objects.size(); ++i) s += (i ? ", " : "") + objects[i];
        w_.load(s + "]}");
    }
    /// Moves the player and steps one frame, so triggers see it there.
    void movePlayer(Vec3 to, int frames = 1) {
        w_.object("Player").transform().setPosition(to);
        w_.step(frames);
    }
    /// Live objects named `name` (removed ones are gone after their frame).
    int count(const std::string& name) {
        int n = 0;
        for (GameObject* o : w_->objects())
            if (o->name() == name && o->alive()) ++n;
        return n;
    }
    bool active(const std::string& name) { return w_.object(name).activeInHierarchy(); }
    bool gone(const std::string& name) { return !w_->find(name) && count(name) == 0; }

    std::vector<std::string> sounds;  ///< clips started by audio sources, in order

private:
    void writeContent() const {
        auto write = [&](const std::string& relative, const std::string& text) {
            content_.write(relative, text);
        };
        write("templates/effect.json", R"({"name": "Effect"})");
        write("templates/goods-a.json", R"({"name": "Goods A"})");
        write("templates/goods-b.json", R"({"name": "Goods B"})");
        auto clip = [&](const char* name, float length, const std::string& tracks) {
            write(std::string("anim/") + static_cast<char>(std::tolower(name[0])) + (name + 1) + ".json",
                  R"({"name": ")" + std::string(name) + R"(", "length": )" + std::to_string(length) +
                      R"(, "tracks": [)" + tracks + "]}");
        };
        clip("Idle", 1.0f, "");
        clip("Rotate", 1.0f, "");
        clip("Say", 0.5f, "");
        clip("Open", 0.5f, R"({"path": "", "rotation": [[0, [0, 0, 0]], [0.5, [0, 90, 0]]]})");
        clip("Swing", 0.4f, R"({"path": "", "rotation": [[0, [0, 0, 0]], [0.4, [0, -90, 0]]]})");
        write("anim/door.json", R"({"parameters": [{"name": "Open", "type": "bool"}],
            "states": [{"name": "Closed"}, {"name": "Opened", "clip": "anim/open.json"}],
            "transitions": [{"from": "Closed", "to": "Opened", "conditions": [{"parameter": "Open", "mode": "If"}]},
                            {"from": "Opened", "to": "Closed", "conditions": [{"parameter": "Open", "mode": "IfNot"}]}]})");
    }
    WorldOptions withContent(WorldOptions o) const {
        o.contentRoot = content_.path().string();
        return o;
    }

    test::TempFolder content_;
    TestWorld w_;
};

}  // namespace wf::village
