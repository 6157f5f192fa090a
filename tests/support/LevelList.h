#pragma once
// The level fixture: a world with a real build list. Scenes "Scene0" … "SceneN-1" are written
// to a content folder of its own (scene 0 is the main menu, with a Settings object), and every
// scene load and stored-settings write is recorded.
//
//   test::FlowWorld f(4);
//   f.play(R"({"objects": [{"name": "Door", "components": [{"type": "Exit"}]}]})", 2);
//   ... walk into the door ...
//   EXPECT_EQ(f.loads, (std::vector<int>{3}));
//   EXPECT_TRUE(f.inScene(3));

#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <string>
#include <utility>
#include <vector>

namespace wf::test {

class FlowWorld {
public:
    /// A build list of `sceneCount` scenes; nothing is loaded yet.
    explicit FlowWorld(int sceneCount = 6);

    TestWorld& w() { return w_; }
    World& world() { return w_.world(); }
    Input& input() { return inputOf(w_.world()); }
    const TempFolder& content() const { return content_; }

    /// Runs a scene given as JSON as if it were build index `buildIndex`.
    void play(const std::string& sceneJson, int buildIndex);
    /// The running scene is build index `i` of the list, loaded from its file.
    bool inScene(int i);
    /// One frame with `key` going down, then one with it let go.
    void tap(KeyCode key);

    std::vector<int> loads;                            ///< build indices loaded, in order
    std::vector<std::pair<std::string, Json>> writes;  ///< stored-settings writes, in order

private:
    TempFolder content_;
    TestWorld w_;
};

}  // namespace wf::test
