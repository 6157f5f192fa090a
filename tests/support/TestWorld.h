#pragma once
// The fixture every test shares: a world built from a JSON snippet or from
// code, stepped at a fixed frame time, with its log kept for assertions.
//
//   TestWorld w;
//   w.load(R"({"objects": [{"name": "Box", "components": [{"type": "Spinner"}]}]})");
//   w.step(10);
//   EXPECT_NEAR(w.object("Box").transform().eulerAngles().y, 36, 1e-3);
//
// The rest of tests/support (library wf_testing, linked by every wf_test program), namespace wf::test:
//   SceneText.h     scene(), box(), ground(), vec(): level data as JSON text
//   TempFolder.h    TempFolder: a content or data folder of the test's own, removed afterwards
//   OnFootPlayer.h  player() and TouchPlayerScene: the standard on-foot player over ground
//   LevelList.h     FlowWorld: a world with a build list of scene files, loads and writes recorded
//   Recorders.h     MessageRecorder (messages a component hears), TraceRecorder (trace events)
//   Near.h          near(): vector comparison that prints both sides

#include "engine/core/Core.h"

#include <string>

namespace wf {

class TestWorld {
public:
    /// Default frame time: one physics tick per frame.
    static constexpr float kDefaultDt = 0.02f;

    explicit TestWorld(WorldOptions options = defaultOptions(), float dt = kDefaultDt);
    /// Removes the stored-settings folder that defaultOptions() made for this world.
    ~TestWorld();

    /// Options with the content folder of this source tree, a fixed seed and a 1280×720 screen.
    static WorldOptions defaultOptions();
    /// Absolute path of a file under the source tree's content folder.
    static std::string contentPath(const std::string& relative);

    World& world() { return world_; }
    World* operator->() { return &world_; }
    float dt() const { return dt_; }
    void setDt(float dt) { dt_ = dt; }

    /// Replaces the scene with one given as JSON text ({"objects": [...]}); throws LevelDataError.
    void load(const std::string& sceneJson);
    /// Loads content/game.json (or another game file) and its scene at `index`.
    void loadGame(const std::string& gameFile = "game.json", int index = 0);

    void step(int frames = 1);
    /// Steps whole frames until at least `seconds` of unscaled time have passed.
    void stepSeconds(float seconds);

    /// An object by name, active or not; fails the test (throws) when absent.
    GameObject& object(const std::string& name);
    /// The first T on the named object; throws when absent.
    template <class T>
    T& component(const std::string& objectName) {
        T* c = object(objectName).getComponent<T>().get();
        if (!c) throw std::runtime_error("object '" + objectName + "' has no such component");
        return *c;
    }

    const Log& log() { return world_.log(); }
    bool logged(const std::string& fragment) { return world_.log().contains(fragment); }
    int logCount(const std::string& fragment) { return world_.log().count(fragment); }

private:
    World world_;
    float dt_;
};

}  // namespace wf
