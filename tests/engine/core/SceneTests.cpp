// Scene loading by build index, reloading, objects kept across loads and class-wide values.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

namespace wf::test {
namespace {

using Seq = std::vector<std::string>;

// Kept by the world through `statics<Counter>()` and not by an object, so it outlives the scene
// whose components changed it.
struct Counter {
    int coins = 0;
};

// Carries both kinds of state the tests tell apart: `picked` belongs to one component and goes
// with it, while each start adds one to the class-wide count.
class Collector : public Component {
public:
    int picked = 0;
    void start() override { ++world().statics<Counter>().coins; }
};
const Registration<Collector> kCollector("TestCollector",
                                         [](auto& t) { t.field("picked", &Collector::picked); });

// A game of three scenes; scene 2 is broken.
struct Game {
    // Declared before the world so that it is destroyed after it; the folder outlives the world
    // that was given its options.
    TempFolder content;
    std::unique_ptr<TestWorld> w;
    // The files have to be written before the game is loaded. Scene 2 being broken does not keep
    // the game from starting with scene 0.
    Game() {
        content.write("game.json", R"({"title": "t", "scenes": ["menu.json", "level.json", "broken.json"]})");
        content.write("menu.json", scene(R"({"name": "Menu", "components": [{"type": "TestCollector"}]})"));
        content.write("level.json", scene(R"({"name": "Level", "components": [{"type": "TestCollector"}]},
                                             {"name": "Pickup", "children": [{"name": "Glow"}]})"));
        // The type name is misspelled on purpose: the loader must refuse it and suggest the
        // registered name.
        content.write("broken.json", scene(R"({"name": "Bad", "components": [{"type": "TestColector"}]})"));
        w = std::make_unique<TestWorld>(content.options());
        w->loadGame("game.json", 0);
    }
    World& world() { return w->world(); }
};

TEST(Scenes, LoadIsAppliedAtTheEndOfTheFrame) {
    Game g;
    EXPECT_EQ(g.world().sceneIndex(), 0);
    EXPECT_EQ(g.world().sceneCount(), 3);
    g.w->step(1);
    // The call only notes the request. The old scene and its index stay until the step below
    // reaches the end of its frame.
    g.world().loadScene(1);
    EXPECT_TRUE(g.world().find("Menu")) << "nothing changes before the end of the frame";
    EXPECT_EQ(g.world().sceneIndex(), 0);
    g.w->step(1);
    EXPECT_FALSE(g.world().find("Menu"));
    EXPECT_TRUE(g.world().find("Level"));
    EXPECT_TRUE(g.world().find("Pickup/Glow"));
    EXPECT_EQ(g.world().sceneIndex(), 1);
    // Level, Pickup and its child Glow; nothing of the menu is left.
    EXPECT_EQ(g.world().objects().size(), 3u);
}

TEST(Scenes, ReloadBuildsTheSceneAfresh) {
    Game g;
    // This variant swaps the scene inside the call, so no step is needed before Level can be
    // found.
    g.world().loadSceneNow(1);
    g.w->step(1);
    GameObject& level = *g.world().find("Level");
    // The Ref turns empty when its object goes, while the plain reference `level` must not be used
    // after the reload.
    const Ref<GameObject> old(level);
    level.getComponent<Collector>()->picked = 5;
    g.world().reloadScene();
    g.w->step(1);
    EXPECT_FALSE(old);
    EXPECT_EQ(g.world().sceneIndex(), 1);
    // The value comes from the scene file again, so the 5 written above is lost with the old
    // object.
    EXPECT_EQ(g.world().find("Level")->getComponent<Collector>()->picked, 0);
}

TEST(Scenes, ClassWideValuesSurviveSceneChanges) {
    Game g;
    g.w->step(1);
    EXPECT_EQ(g.world().statics<Counter>().coins, 1);
    g.world().loadScene(1);
    // Two steps are needed: the first applies the load at its end and the second starts the new
    // scene's collector. The count goes from 1 (menu) to 2 (level) to 3 (level again after the
    // reload).
    g.w->step(2);
    g.world().reloadScene();
    g.w->step(2);
    EXPECT_EQ(g.world().statics<Counter>().coins, 3);
    // Repeated calls must hand out the same object, not a fresh copy.
    EXPECT_EQ(&g.world().statics<Counter>(), &g.world().statics<Counter>());
}

TEST(Scenes, KeptObjectSurvivesLoadsWithItsState) {
    Game g;
    GameObject& manager = g.world().createObject("Manager");
    GameObject& part = g.world().createObject("Part", &manager.transform());
    Collector& c = part.addComponent<Collector>();
    // A value that differs from the default, so a rebuilt component would show up as 0.
    c.picked = 9;
    g.world().keepAcrossScenes(part);  // keeps its root with everything below it
    g.w->step(1);
    g.world().loadScene(1);
    g.w->step(1);
    g.world().loadScene(0);
    g.w->step(1);
    ASSERT_TRUE(g.world().find("Manager/Part"));
    EXPECT_EQ(g.world().find("Manager/Part")->getComponent<Collector>()->picked, 9);
    EXPECT_EQ(g.world().objects().size(), 3u);  // Manager, Part and the menu's object
}

// In its first frame tick makes a kept object, gives it a delayed removal and asks for a load.
class KeepAndLoad : public Component {
public:
    void update() override {
        // Acts in frame 1 alone, so just one "Late" object is made and one load is asked for.
        if (time().frameCount != 1) return;
        GameObject& late = world().createObject("Late");
        world().keepAcrossScenes(late);
        // Added during the update, so its start is still pending when the load is applied at the
        // end of this frame.
        late.addComponent<StartOnly>("L");
        world().destroy(late, 0.1f);  // due at frame 6
        world().loadScene(1);
    }
};

TEST(Scenes, KeptObjectKeepsItsPendingStartAndDelayedRemoval) {
    Game g;
    g.world().createObject("Loader").addComponent<KeepAndLoad>();
    g.w->step(1);
    ASSERT_EQ(g.world().sceneIndex(), 1);
    const Ref<GameObject> late = g.world().find("Late");
    ASSERT_TRUE(late);
    g.w->step(1);
    // Creation took place in frame 1 and the start in frame 2, on the far side of the load. Each
    // appears once, so the load neither lost the start nor ran the creation hook again.
    EXPECT_EQ(events(g.world()).with("L."), (Seq{"L.awake", "L.start"}));
    // Runs frames 3 to 5; the removal was asked for at 0.02 s and is due 0.1 s later, at 0.12 s,
    // which is frame 6.
    g.w->step(3);
    EXPECT_TRUE(late);
    g.w->step(1);
    EXPECT_FALSE(late) << "the delayed removal still happens after the load";
}

TEST(Scenes, ABadLoadLogsAnErrorAndTheRunningSceneStays) {
    struct Case {
        const char* name;
        int index;
        const char* logged;
    };
    const Case cases[] = {
        {"no such build index", 7, "no scene at build index 7 (the build list has 3)"},
        {"negative build index", -1, "no scene at build index -1"},
        {"broken scene file", 2,
         "broken.json: /objects/0/components/0/type: unknown component 'TestColector' "
         "(did you mean 'TestCollector'?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.w->step(1);
        // A Ref to this very object shows that the running scene was left alone and not torn down
        // and built again.
        const Ref<GameObject> menu = g.world().find("Menu");
        g.world().loadScene(c.index);
        g.w->step(1);
        EXPECT_TRUE(g.w->logged(c.logged));
        EXPECT_TRUE(g.w->logged("was not loaded; the running scene stays"));
        EXPECT_TRUE(menu);
        EXPECT_EQ(g.world().sceneIndex(), 0);
        EXPECT_EQ(g.world().objects().size(), 1u);
        // The same bad index fails in two ways: the deferred load logs and goes on, the immediate
        // one throws to its caller. The menu must survive both.
        EXPECT_THROW(g.world().loadSceneNow(c.index), LevelDataError);
        EXPECT_TRUE(menu);
    }
}

TEST(Scenes, MissingSceneFileIsRefused) {
    Game g;
    g.content.write("game2.json", R"({"scenes": ["menu.json", "gone.json"]})");
    // Replaces the build list while the menu scene goes on running. The missing file does not fail
    // here, only when its scene is loaded.
    g.world().setGame(LevelLoader::loadGame((g.content.path() / "game2.json").string()));
    try {
        g.world().loadSceneNow(1);
        FAIL() << "loaded a missing file";
    } catch (const LevelDataError& e) {
        ASSERT_EQ(e.errors().size(), 1u);
        EXPECT_NE(e.errors()[0].find("gone.json: cannot open file"), std::string::npos) << e.errors()[0];
    }
    // The failed load left the scene from the first build list in place.
    EXPECT_TRUE(g.world().find("Menu"));
}

}  // namespace
}  // namespace wf::test
