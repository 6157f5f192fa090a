// Loaded assets across scene changes: what only the replaced scene used is let go, what the new
// one shares is kept without loading it again, and reloading a level leaves memory where one
// load leaves it.

#include "engine/core/LevelLoader.h"
#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace wf::test {
namespace {

// How often each tune file was read, by bare file name. The loader below adds to it and the tests
// read it, so it is shared by the whole process and Town has to clear it before its world loads
// anything.
std::map<std::string, int>& tuneLoads() {
    static std::map<std::string, int> loads;
    return loads;
}

// A file that cannot be opened gives "" and no error.
std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A leaf asset, and one that holds another (as a material holds its texture).
struct TestTune {
    std::string notes;
};
const AssetRegistration<TestTune> kTune("TestTune", [](const std::string& file, AssetStore&) {
    // Counted in the loader itself, so a load that the store answers with an asset it already
    // holds leaves the number unchanged.
    ++tuneLoads()[std::filesystem::path(file).filename().string()];
    return std::make_shared<TestTune>(TestTune{readAll(file)});
});
struct TestSheet {
    Asset<TestTune> tune;
};
// The whole text of a sheet file is the path of its tune, so the file must not end in a newline.
// The tune is loaded through the store, and the sheet's handle then keeps it held.
const AssetRegistration<TestSheet> kSheet("TestSheet", [](const std::string& file, AssetStore& store) {
    return std::make_shared<TestSheet>(TestSheet{store.load<TestTune>(readAll(file))});
});

class Busker : public Component {
public:
    Asset<TestTune> tune;
    Asset<TestSheet> sheet;
    Asset<Template> encore;
};
const Registration<Busker> kBusker("TestBusker", [](auto& t) { WF_FIELDS(t, tune, sheet, encore); });

// A game of two scenes, started in the square (index 0); the harbour is index 1. Both have a Piper
// with shared.tune, and the rest belongs to one scene only. square.tune is reached only through
// the sheet and encore.tune only through the template. content is declared before w, so the folder
// outlives the world that reads from it.
struct Town {
    TempFolder content;
    std::unique_ptr<TestWorld> w;
    Town() {
        tuneLoads().clear();
        content.write("game.json", R"({"title": "t", "scenes": ["square.json", "harbour.json"]})");
        content.write("square.tune", "do re mi");
        content.write("shared.tune", "fa so");
        content.write("harbour.tune", "la ti");
        content.write("square.sheet", "square.tune");
        content.write("encore.tune", "do do");
        content.write(
            "encore.json",
            R"({"name": "Encore", "components": [{"type": "TestBusker", "fields": {"tune": "encore.tune"}}]})");
        content.write("square.json", scene(R"(
            {"name": "Fiddler", "components": [{"type": "TestBusker", "fields": {"sheet": "square.sheet", "encore": "encore.json"}}]},
            {"name": "Piper", "components": [{"type": "TestBusker", "fields": {"tune": "shared.tune"}}]})"));
        content.write("harbour.json", scene(R"(
            {"name": "Sailor", "components": [{"type": "TestBusker", "fields": {"tune": "harbour.tune"}}]},
            {"name": "Piper", "components": [{"type": "TestBusker", "fields": {"tune": "shared.tune"}}]})"));
        w = std::make_unique<TestWorld>(content.options());
        w->loadGame("game.json", 0);
        w->step();
    }
    AssetStore& assets() { return w->world().assets(); }
    // The step is needed because a requested scene load is carried out at the end of a frame;
    // without it the checks would still see the old scene.
    void go(int index) {
        w->world().loadScene(index);
        w->step();
    }
};

TEST(AssetRelease, ASceneChangeLetsGoOfWhatOnlyTheOldSceneUsedAndKeepsWhatTheNewOneShares) {
    Town t;
    ASSERT_TRUE(t.assets().holds<TestSheet>("square.sheet"));
    ASSERT_TRUE(t.assets().holds<TestTune>("square.tune"));
    // Only the tree's Ref is kept. The template handle is a temporary that dies with this
    // statement; held any longer, it would keep the template in the store through the scene
    // change.
    const Ref<GameObject> encoreTree = t.assets().load<Template>("encore.json")->root;
    ASSERT_TRUE(encoreTree);

    t.go(1);
    EXPECT_FALSE(t.assets().holds<TestSheet>("square.sheet"));
    EXPECT_FALSE(t.assets().holds<TestTune>("square.tune")) << "held only by the sheet that went";
    EXPECT_FALSE(t.assets().holds<Template>("encore.json"));
    EXPECT_FALSE(encoreTree) << "a template let go takes its tree out of the world";
    EXPECT_FALSE(t.assets().holds<TestTune>("encore.tune")) << "held only by the template's tree";
    EXPECT_TRUE(t.assets().holds<TestTune>("shared.tune"));
    EXPECT_TRUE(t.assets().holds<TestTune>("harbour.tune"));
    EXPECT_EQ(tuneLoads()["shared.tune"], 1) << "a tune both scenes use is not loaded again";

    // Coming back loads what was let go afresh.
    t.go(0);
    EXPECT_TRUE(t.assets().holds<TestTune>("square.tune"));
    // One load when Town started in the square and one for the return.
    EXPECT_EQ(tuneLoads()["square.tune"], 2);
    EXPECT_FALSE(t.assets().holds<TestTune>("harbour.tune"));
}

TEST(AssetRelease, ReloadingALevelManyTimesLeavesWhatOneLoadLeaves) {
    Town t;
    t.go(1);
    // The baseline is taken after one visit to the harbour, so the 20 reloads are compared with
    // the same scene and not with the square.
    const size_t objects = t.w->world().objects().size(), assets = t.assets().size();
    for (int i = 0; i < 20; ++i) t.go(1);
    EXPECT_EQ(t.w->world().objects().size(), objects);
    EXPECT_EQ(t.assets().size(), assets);
    EXPECT_EQ(tuneLoads()["harbour.tune"], 1) << "a reload finds its assets still held";
}

TEST(AssetRelease, AssetsMadeInCodeAndAssetsStillHeldStay) {
    Town t;
    t.assets().put("generated.tune", std::make_shared<const TestTune>(TestTune{"hum"}));
    // This handle is separate from the sheet's, so the tune outlives the sheet when the square
    // goes.
    const Asset<TestTune> kept = t.assets().load<TestTune>("square.tune");
    t.go(1);
    EXPECT_TRUE(t.assets().holds<TestTune>("generated.tune")) << "there is no file to load it from again";
    EXPECT_TRUE(t.assets().holds<TestTune>("square.tune")) << "held outside the scene";
    EXPECT_EQ(t.assets().load<TestTune>("square.tune"), kept);
}

}  // namespace
}  // namespace wf::test
