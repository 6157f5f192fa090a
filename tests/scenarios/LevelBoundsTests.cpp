// Nobody leaves a level by walking and jumping into its walls, and whatever falls out anyway
// comes back: minutes of headless play against every wall of the training ground.

#include "engine/core/Core.h"
#include "player/Buttons.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <random>

namespace wf {
namespace {

TEST(LevelBounds, MinutesOfRunningAndJumpingIntoTheTrainingGroundsWallsKeepThePlayerInside) {
    TestWorld w(TestWorld::defaultOptions(), 1.0f / 60);
    w.loadGame("game.json", 1);
    GameObject& player = w.object("Player");
    Buttons& buttons = w.component<Buttons>("Controls");
    std::mt19937 random(7);
    std::uniform_int_distribution<int> turn(-100, 100), hold(30, 180);
    float x = 0;
    int nextTurn = 0, wallContacts = 0;
    Vec3 lowest = player.transform().position(), highest = lowest;
    for (int frame = 0; frame < 60 * 60 * 3; ++frame) {
        if (frame == nextTurn) {
            x = static_cast<float>(turn(random));
            nextTurn += hold(random);
        }
        // Full ahead, turning for a while, then straight on until the next wall.
        player.sendMessage("SetYJoystickVale", Value(100.0f));
        player.sendMessage("SetXJoystickVale", Value(frame % 240 < 60 ? x : 0.0f));
        if (frame % 40 == 0) buttons.JumpButton();
        w.step();
        ASSERT_EQ(w->sceneIndex(), 1) << "the run left through the level's exit at frame " << frame;
        const Vec3 p = player.transform().position();
        ASSERT_TRUE(std::abs(p.x) < 20 && p.z > -12 && p.z < 32 && p.y > -1)
            << "left the level at frame " << frame << ": (" << p.x << ", " << p.y << ", " << p.z << ")";
        if (std::abs(p.x) > 18.5f || p.z < -10.5f || p.z > 30.5f) ++wallContacts;
        lowest = glm::min(lowest, p);
        highest = glm::max(highest, p);
    }
    EXPECT_GT(wallContacts, 600) << "the run hardly reached the walls";
    EXPECT_GT(highest.x - lowest.x, 30) << "it crossed the ground from wall to wall";
    EXPECT_GT(highest.z - lowest.z, 30);
}

// The ferry docks with its deck flush with the tower and the far ledge, so whoever stands on the
// ground against either face is under its end when it comes in. Being overlapped by it, or jumping
// into it, must not throw the player into the sky (this once threw them 40 m up and over the wall).
TEST(LevelBounds, TheFerryDockingOverAPlayerAtTheTowersFootDoesNotThrowThemUp) {
    struct Case {
        const char* where;
        Vec3 position;
        int jumpEvery;  // frames, prime to the ferry's 480 so the jumps meet it at many points; 0: stands
    };
    const Case cases[] = {
        {"at the tower, standing", {10, 1.1f, 8.5f}, 0},
        {"at the tower, jumping", {10, 1.1f, 8.5f}, 37},
        {"at the far ledge, jumping", {10, 1.1f, 15.5f}, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        TestWorld w(TestWorld::defaultOptions(), 1.0f / 60);
        w.loadGame("game.json", 1);
        GameObject& player = w.object("Player");
        Buttons& buttons = w.component<Buttons>("Controls");
        w.step();  // the spawn point is applied at start
        player.transform().setPosition(c.position);
        float highest = c.position.y;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            if (c.jumpEvery && frame % c.jumpEvery == 0) buttons.JumpButton();
            w.step();
            const Vec3 p = player.transform().position();
            highest = std::max(highest, p.y);
            ASSERT_LT(p.y, 5.0f) << "thrown up at frame " << frame << ": (" << p.x << ", " << p.y << ", "
                                 << p.z << ")";
        }
        if (c.jumpEvery) {
            EXPECT_GT(highest, 2.0f) << "the jumps never left the ground";
        }
    }
}

}  // namespace
}  // namespace wf
