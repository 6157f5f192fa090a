/*
 * Sets up a world over generated scene files and records what it loads and stores. The constructor
 * writes the files, registers their paths in the same order and installs the trace sink, so file
 * number, list position and recorded index agree. The sink captures this, so the object must stay
 * where it was built.
 */
#include "tests/support/LevelList.h"
#include "tests/support/TempFolder.h"

namespace wf::test {

namespace {

const TempFolder& writeScenes(const TempFolder& content, int sceneCount) {
    for (int i = 0; i < sceneCount; ++i) {
        std::string text = R"({"objects": [{"name": "Scene)" + std::to_string(i) + R"("})";
        if (i == 0) text += R"(, {"name": "Menu", "components": [{"type": "Settings"}]})";
        content.write("scenes/s" + std::to_string(i) + ".json", text + "]}");
    }
    return content;
}

}  // namespace

// content_ has to be declared before w_, because w_'s initializer fills the folder and takes its
// options.
FlowWorld::FlowWorld(int sceneCount) : content_("flow"), w_(writeScenes(content_, sceneCount).options()) {
    GameData game;
    game.title = "flow test";
    for (int i = 0; i < sceneCount; ++i) game.scenes.push_back("scenes/s" + std::to_string(i) + ".json");
    w_->setGame(game);
    w_->setTraceSink([this](const Json& e) {
        if (e["event"] == "scene") loads.push_back(e["index"].get<int>());
        if (e["event"] == "store") writes.emplace_back(e["key"].get<std::string>(), e["value"]);
    });
}

void FlowWorld::play(const std::string& sceneJson, int buildIndex) {
    w_->loadSceneJson(sceneJson, "<test scene>", buildIndex);
}

bool FlowWorld::inScene(int i) {
    return w_->sceneIndex() == i && static_cast<bool>(w_->find("Scene" + std::to_string(i)));
}

void FlowWorld::tap(KeyCode key) {
    input().setKey(key, true);
    w_.step();
    input().setKey(key, false);
    w_.step();
}

}  // namespace wf::test
