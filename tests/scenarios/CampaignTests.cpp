// The campaign as a whole: every level of the game file, its exit to the next one and the stored
// progress, from New game to the end scene and back to the menu; and every component type of the
// game placed in at least one level.

#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "engine/physics/BoxCollider.h"
#include "engine/store/StoreModule.h"
#include "engine/ui/Button.h"
#include "flow/EndLevel.h"
#include "flow/Settings.h"
#include "flow/Timer.h"
#include "player/KillPlane.h"
#include "siege/GameSettings.h"
#include "tests/scenarios/ProgramRun.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace wf {
namespace {

constexpr int kEndScene = 9;

Json readContent(const std::string& relative) {
    std::ifstream in(TestWorld::contentPath(relative));
    EXPECT_TRUE(in) << relative;
    return Json::parse(in);
}

std::vector<std::string> gameScenes() {
    return readContent("game.json")["scenes"].get<std::vector<std::string>>();
}

// Every component type named by a file, and the templates it names, recursively.
void collectTypes(const Json& value, std::set<std::string>& types, std::set<std::string>& seenFiles) {
    if (value.is_object()) {
        if (auto c = value.find("components"); c != value.end() && c->is_array())
            for (const Json& component : *c)
                if (component.contains("type")) types.insert(component["type"].get<std::string>());
        for (const auto& [key, v] : value.items()) collectTypes(v, types, seenFiles);
    } else if (value.is_array()) {
        for (const Json& v : value) collectTypes(v, types, seenFiles);
    } else if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s.rfind("templates/", 0) == 0 && s.ends_with(".json") && seenFiles.insert(s).second)
            collectTypes(readContent(s), types, seenFiles);
    }
}

TEST(Campaign, EveryComponentTypeOfTheGameIsPlacedInALevelOrATemplateItClones) {
    std::set<std::string> placed, files;
    for (const std::string& scene : gameScenes()) collectTypes(readContent(scene), placed, files);
    // The game's own types (the program's list, which a program test keeps current), not the test
    // helpers registered in this binary.
    std::ifstream golden(TestWorld::contentPath("../tests/golden/components.json"));
    ASSERT_TRUE(golden);
    const Json game = Json::parse(golden);
    const Registry& registry = Registry::instance();
    std::set<std::type_index> bases;
    for (const TypeInfo* t : registry.all())
        if (t->base) bases.insert(*t->base);
    std::vector<std::string> missing;
    for (const Json& entry : game) {
        if (entry["kind"] != "component") continue;
        const std::string name = entry["name"].get<std::string>();
        const TypeInfo* t = registry.find(name);
        ASSERT_NE(t, nullptr) << name;
        // A base such as Collider is placed through the types built on it.
        if (!bases.contains(t->type) && !placed.contains(name)) missing.push_back(name);
    }
    EXPECT_EQ(missing, std::vector<std::string>{}) << "component types no level uses";
}

// The lowest point of any solid box in the scene: the kill plane must lie below it.
float lowestGround(World& world) {
    float lowest = 1e9f;
    for (GameObject* o : world.objects()) {
        auto box = o->getComponent<BoxCollider>();
        if (!box || box->isTrigger) continue;
        const Vec3 p = o->transform().position(), s = o->transform().lossyScale();
        lowest = std::min(lowest, p.y + (box->center.y - box->size.y / 2) * s.y);
    }
    return lowest;
}

TEST(Campaign, EveryLevelHasAKillPlaneOnItsLevelObjectBelowItsLowestGround) {
    const size_t scenes = gameScenes().size();
    for (size_t i = 1; i < scenes; ++i) {
        SCOPED_TRACE("scene " + std::to_string(i));
        TestWorld w;
        w.loadGame("game.json", static_cast<int>(i));
        KillPlane& plane = w.component<KillPlane>("Level");
        EXPECT_LT(plane.height, lowestGround(w.world()) - 1);
    }
}

// Puts the player inside an exit volume, as walking there would.
void walkInto(TestWorld& w, const std::string& exitObject) {
    GameObject& player = w.object("Player");
    player.transform().setPosition(w.object(exitObject).transform().position());
    w.step(3);
}

int storedLevel(TestWorld& w) {
    return settingsOf(w.world()).getInt("CurrentLevel");
}

TEST(Campaign, NewGameThroughEveryLevelsExitToTheEndSceneAndBackToTheMenuStoringEachLevel) {
    TestWorld w(TestWorld::defaultOptions(), 1.0f / 60);
    w.loadGame("game.json", 0);
    w.component<Settings>("Menu").StartGame();
    w.step(2);
    ASSERT_EQ(w->sceneIndex(), 1);
    EXPECT_EQ(storedLevel(w), 1);

    struct Level {
        int index;
        const char* exit;  // the object the player walks into; "" for a level that ends otherwise
        int storedAfter;   // CurrentLevel once the next level has loaded
    };
    const Level levels[] = {
        {1, "Exit to Ferry Village", 2},
        {2, "", 2},  // the intro plays out and moves on by itself, storing nothing
        {3, "Arena Gate", 4},
        {4, "Exit", 5},
        {5, "Tide Gate", 6},
        {6, "", 7},  // sieges end by their round rules
        {7, "", 8},
        {8, "Exit Gate", 9},
    };
    for (const Level& l : levels) {
        SCOPED_TRACE("level " + std::to_string(l.index));
        ASSERT_EQ(w->sceneIndex(), l.index);
        if (std::string(l.exit).empty() && l.index == 2) {
            w.stepSeconds(45.2f);
        } else if (std::string(l.exit).empty()) {
            auto& rules = w.component<GameSettings>("Rules");
            GameSettings::unitDie(w.world()) = rules.needUnitDie;
            w.stepSeconds(GameSettings::kResultPause + 0.5f);
        } else {
            walkInto(w, l.exit);
        }
        EXPECT_EQ(w->sceneIndex(), l.index + 1);
        EXPECT_EQ(storedLevel(w), l.storedAfter);
    }

    // The end scene: the cart rolls home through its gate and the game is back at the menu.
    ASSERT_EQ(w->sceneIndex(), kEndScene);
    w.stepSeconds(10);
    EXPECT_EQ(w->sceneIndex(), kEndScene) << "the end scene stays a while";
    w.stepSeconds(20);
    EXPECT_EQ(w->sceneIndex(), 0);

    // Continue resumes at the last level stored.
    settingsOf(w.world()).setInt("CurrentLevel", 5);
    w.component<Settings>("Menu").ContinueGame();
    w.step(2);
    EXPECT_EQ(w->sceneIndex(), 5);
}

TEST(Campaign, TheEndScenesMenuButtonAndEscapeReturnToTheMenu) {
    for (const char* way : {"button", "escape"}) {
        SCOPED_TRACE(way);
        TestWorld w(TestWorld::defaultOptions(), 1.0f / 60);
        w.loadGame("game.json", kEndScene);
        w.step(5);
        if (std::string(way) == "button")
            w.component<Button>("Main menu").Press();
        else
            inputOf(w.world()).setKey(KeyCode::Escape, true);
        w.step(2);
        EXPECT_EQ(w->sceneIndex(), 0);
    }
}

// The program itself, headless, on the tour's timeline (what `make run` plays without a display):
// New game, Exit and Continue, then every level in turn ended through its own exit.
TEST(Campaign, TheTourPlaysEveryLevelThroughItsExitAndStoresEachOnesProgress) {
    scenario::ProgramRun run("campaign-tour");
    ASSERT_EQ(run.playFile(TestWorld::contentPath("tour/input.json"), 92, {}), 0) << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});
    EXPECT_EQ(run.sceneLoads(), (std::vector<int>{0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    // New game stores 1, each exit the level it opens (the intro's timed change stores nothing),
    // and the ride home the menu.
    EXPECT_EQ(run.storeWrites({"CurrentLevel"}),
              (std::vector<std::string>{"CurrentLevel=1", "CurrentLevel=2", "CurrentLevel=4",
                                        "CurrentLevel=5", "CurrentLevel=6", "CurrentLevel=7",
                                        "CurrentLevel=8", "CurrentLevel=9", "CurrentLevel=0"}));
}

}  // namespace
}  // namespace wf
