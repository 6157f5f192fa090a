#pragma once
// A world with a real build list: scenes "Scene0" … "SceneN-1" written to a
// temporary content folder (scene 0 is the main menu with a Settings object),
// and a record of every scene load and stored-settings write.

#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "tests/support/TestWorld.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace wf::testing {

class FlowWorld {
public:
    explicit FlowWorld(int sceneCount = 6) : content_(makeContent(sceneCount)), w_(options(content_)) {
        GameData game;
        game.title = "flow test";
        for (int i = 0; i < sceneCount; ++i) game.scenes.push_back("scenes/s" + std::to_string(i) + ".json");
        w_->setGame(game);
        w_->setTraceSink([this](const Json& e) {
            if (e["event"] == "scene") loads.push_back(e["index"].get<int>());
            if (e["event"] == "store") writes.emplace_back(e["key"].get<std::string>(), e["value"]);
            if (e["event"] == "sound") sounds.push_back(e["clip"].get<std::string>());
        });
    }
    ~FlowWorld() {
        std::filesystem::remove_all(content_);
        std::filesystem::remove_all(w_->options().dataDir);
    }
    FlowWorld(const FlowWorld&) = delete;
    FlowWorld& operator=(const FlowWorld&) = delete;

    TestWorld& w() { return w_; }
    World& world() { return w_.world(); }
    Input& input() { return inputOf(w_.world()); }

    /// Runs a scene given as JSON as if it were build index `buildIndex`.
    void play(const std::string& sceneJson, int buildIndex) {
        w_->loadSceneJson(sceneJson, "<test scene>", buildIndex);
    }
    /// The running scene is build index `i` of the list, loaded from its file.
    bool inScene(int i) {
        return w_->sceneIndex() == i && static_cast<bool>(w_->find("Scene" + std::to_string(i)));
    }
    /// One frame with `key` going down, then one with it let go.
    void tap(KeyCode key) {
        input().setKey(key, true);
        w_.step();
        input().setKey(key, false);
        w_.step();
    }

    /// Writes a file (a template, say) under the content folder.
    void writeContent(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((content_ / relative).parent_path());
        std::ofstream(content_ / relative) << text;
    }

    std::vector<int> loads;                            ///< build indices loaded, in order
    std::vector<std::pair<std::string, Json>> writes;  ///< stored-settings writes, in order
    std::vector<std::string> sounds;                   ///< clips started, in order

private:
    static std::filesystem::path makeContent(int sceneCount) {
        static int counter = 0;
        const auto dir = std::filesystem::temp_directory_path() /
                         ("wayfarer-flow-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(dir / "scenes");
        for (int i = 0; i < sceneCount; ++i) {
            std::ofstream out(dir / "scenes" / ("s" + std::to_string(i) + ".json"));
            out << R"({"objects": [{"name": "Scene)" << i << R"("})";
            if (i == 0) out << R"(, {"name": "Menu", "components": [{"type": "Settings"}]})";
            out << "]}";
        }
        return dir;
    }
    static WorldOptions options(const std::filesystem::path& content) {
        WorldOptions o = TestWorld::defaultOptions();
        o.contentRoot = content.string();
        return o;
    }

    std::filesystem::path content_;
    TestWorld w_;
};

}  // namespace wf::testing
