// The whole build list played in turn, again and again: each level holds about what it holds when
// loaded on its own, and the same at every visit, so nothing from the levels before it piles up.
// Under the sanitizers this also walks every level's templates being let go.

#include "engine/core/Core.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace wf {
namespace {

TEST(SceneChangeMemory, EveryLevelHoldsWhatItHoldsOnItsOwnAtEveryVisit) {
    TestWorld w(TestWorld::defaultOptions(), 1.0f / 60);
    w.loadGame("game.json", 0);
    const int levels = w->sceneCount();
    struct Held {
        size_t objects = 0, assets = 0;
    };
    std::vector<Held> alone(static_cast<size_t>(levels)), second(static_cast<size_t>(levels));
    for (int i = 0; i < levels; ++i) {
        TestWorld own(TestWorld::defaultOptions(), 1.0f / 60);
        own.loadGame("game.json", i);
        own.step(90);
        alone[static_cast<size_t>(i)] = {own->objects().size(), own->assets().size()};
    }
    // The first round makes what is kept across scenes (the ad manager); compare from the second.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < levels; ++i) {
            w->loadScene(i);
            w.step(90);
            if (round == 0) continue;
            ASSERT_EQ(w->sceneIndex(), i) << "level " << i << " moved on by itself";
            const Held now{w->objects().size(), w->assets().size()};
            // A sound of the level before still playing at the change keeps its clip until the next.
            EXPECT_LE(now.assets, alone[static_cast<size_t>(i)].assets + 2)
                << "level " << i << ", round " << round;
            Held& was = second[static_cast<size_t>(i)];
            if (round == 1) {
                was = now;
                continue;
            }
            EXPECT_EQ(now.objects, was.objects) << "level " << i << ", round " << round;
            EXPECT_EQ(now.assets, was.assets) << "level " << i << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace wf
