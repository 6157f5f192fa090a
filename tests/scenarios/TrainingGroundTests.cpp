// The training ground's set pieces, played through the program: the headless
// tour over the stairs, the tower, the ferry, the pool and its steps; the slope
// too steep to walk; and the game file as the checker sees it.

#include "app/Program.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/LevelLoader.h"
#include "engine/physics/Physics.h"
#include "tests/scenarios/ProgramRun.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <sstream>

namespace wf::scenario {
namespace {

const char* const kTourPosition = "Player/Transform/position";
const char* const kTourSwim = "Player/CameraRelativeControlMy/swim";
const char* const kGroundNormal = "Player/CharacterMotor/groundNormal";
const char* const kFerry = "Ferry/Transform/position";

constexpr float kTourStandHeight = 1.08f;
// The tower, the ferry's deck and the far ledge are 2 high.
constexpr float kOnTop = 2 + kTourStandHeight;

TEST(TrainingGround, GameFileChecksClean) {
    std::ostringstream out, err;
    EXPECT_EQ(runProgram({"--check", TestWorld::contentPath("game.json")}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("no errors"), std::string::npos) << out.str();
}

// The tour's own timeline (content/tour/input.json), read against what its comments promise.
TEST(TrainingGround, TourClimbsRidesSwimsJumpsAndExits) {
    ProgramRun run("tour");
    ASSERT_EQ(
        run.playFile(TestWorld::contentPath("tour/input.json"), 23.5, {kTourPosition, kTourSwim, kFerry}), 0)
        << run.errors();
    EXPECT_EQ(run.problems(), std::vector<std::string>{});
    ASSERT_EQ(run.sceneLoads(), (std::vector<int>{0, 1, 0}));
    const double arrived = run.sceneLoadTimes()[1];
    auto at = [&](double sinceArrival) { return run.vecAt(kTourPosition, arrived + sinceArrival); };

    // The stairs lead onto the tower (x 8…12, z 4…8).
    const Vec3 tower = at(7.0);
    EXPECT_NEAR(tower.y, kOnTop, 0.02);
    EXPECT_GT(tower.z, 4);
    EXPECT_LT(tower.z, 8);

    // Standing still on the ferry, the player crosses the gap with it.
    const Vec3 boarded = at(9.5), crossed = at(12.2);
    const Vec3 ferryFrom = run.vecAt(kFerry, arrived + 9.5), ferryTo = run.vecAt(kFerry, arrived + 12.2);
    EXPECT_GT(ferryTo.z - ferryFrom.z, 4);
    EXPECT_NEAR(crossed.z - boarded.z, ferryTo.z - ferryFrom.z, 0.3);
    EXPECT_NEAR(crossed.y, kOnTop, 0.05);

    // Off onto the far ledge (z 16…20), then down into the pool.
    const Vec3 ledge = at(13.5);
    EXPECT_NEAR(ledge.y, kOnTop, 0.02);
    EXPECT_GT(ledge.z, 16);
    EXPECT_TRUE(run.valueAt(kTourSwim, arrived + 16.0).get<bool>());
    EXPECT_NEAR(at(16.0).y, -1 + kTourStandHeight, 0.02);

    // The pool steps lead out onto the stone beyond it (z > 26), where the jump is taken.
    const Vec3 out = at(19.6);
    EXPECT_FALSE(run.valueAt(kTourSwim, arrived + 19.6).get<bool>());
    EXPECT_NEAR(out.y, kTourStandHeight, 0.02);
    EXPECT_GT(out.z, 26);
    EXPECT_GT(run.highestY(kTourPosition, arrived + 19.7, arrived + 21.0), kTourStandHeight + 1.2f);
    EXPECT_EQ(run.sounds("Jump Sound"), std::vector<std::string>{"audio/jump.wav"});
}

TEST(TrainingGround, SlopeOffTheTowerIsTooSteepToStandOnAndSlidesThePlayerDown) {
    // The joystick's X alone at full travel turns the player 90° a second.
    const Vec2 stick = uiCentre(1, "Joystick");
    Touches t;
    t.down(0.2, 0, stick)
        .move(0.22, 0, stick + Vec2{100, 0})   // face east
        .move(1.22, 0, stick + Vec2{0, -100})  // 10 units east, beside the stairs
        .move(2.89, 0, stick + Vec2{-100, 0})  // face north
        .move(3.89, 0, stick + Vec2{0, -100})  // up the stairs onto the tower
        .move(5.0, 0, stick + Vec2{100, 0})    // face east, towards the slope
        .move(6.0, 0, stick + Vec2{0, -100})   // and walk off the tower onto it
        .up(6.6, 0);
    ProgramRun run("slope-down");
    ASSERT_EQ(run.play(t, 7.5, {kTourPosition, kGroundNormal}, {"--scene", "1"}), 0) << run.errors();

    EXPECT_NEAR(run.vecAt(kTourPosition, 5.9).y, kOnTop, 0.02);
    // On the slope the ground normal leans further than the 45° slope limit allows.
    float steepest = 1;
    for (const auto& [time, n] : run.changes(kGroundNormal, 6.0, 7.5))
        steepest = std::min(steepest, n[1].get<float>());
    EXPECT_LT(steepest, 0.7071f);
    EXPECT_NEAR(steepest, 0.5736f, 0.02) << "the slope is 55°";

    // It slides the player down onto the grass east of it at more than walking speed.
    const Vec3 end = run.vecAt(kTourPosition, 7.5);
    EXPECT_NEAR(end.y, kTourStandHeight, 0.02);
    EXPECT_GT(end.x, 13.4f);
    double leftTop = -1, reachedGround = -1;
    for (const auto& [time, p] : run.changes(kTourPosition, 5.9, 7.5)) {
        if (leftTop < 0 && p[1].get<float>() < kOnTop - 0.05f) leftTop = time;
        if (leftTop >= 0 && reachedGround < 0 && p[1].get<float>() < kTourStandHeight + 0.01f)
            reachedGround = time;
    }
    ASSERT_GE(reachedGround, 0);
    // Walking the 2.4 units down the slope at 6 units a second takes 0.4 s; falling 2 units, 0.6 s.
    EXPECT_LT(reachedGround - leftTop, 0.25);
}

TEST(TrainingGround, SlopeCannotBeWalkedUp) {
    // At the slope's foot (x 16, z 6) facing west, up it; then two seconds of full joystick.
    const Vec2 stick = uiCentre(1, "Joystick");
    Touches t;
    t.place(0.1, "Player", {16, kTourStandHeight, 6}, 270);
    t.down(0.2, 0, stick).move(0.22, 0, stick + Vec2{0, -100}).up(2.2, 0);
    ProgramRun run("slope-up");
    ASSERT_EQ(run.play(t, 2.5, {kTourPosition}, {"--scene", "1"}), 0) << run.errors();

    EXPECT_NEAR(run.vecAt(kTourPosition, 0.15).x, 16, 1e-3);
    EXPECT_NEAR(run.highestY(kTourPosition, 0.15, 2.5), kTourStandHeight, 0.02);
    const Vec3 end = run.vecAt(kTourPosition, 2.5);
    EXPECT_LT(end.x, 15) << "it walked up to the slope";
    EXPECT_GT(end.x, 13.4f) << "and no further";
    EXPECT_NEAR(end.z, 6, 0.05);
}

// Running through the gate and back, over and over, must not pile anything up: the objects,
// colliders, sound sources, routines and loaded assets stay where one load leaves them, and the
// next level's music and templates are let go each time it is left.
TEST(TrainingGround, ManyTripsThroughTheGateLeaveWhatOneLoadLeaves) {
    TestWorld w(TestWorld::defaultOptions(), 1.0f / 60);
    w.loadGame("game.json", 1);
    w.step(30);
    struct Counts {
        size_t objects, colliders, sources, assets;
        int routines;
        bool operator==(const Counts&) const = default;
    };
    auto counts = [&] {
        return Counts{w->objects().size(), w->module<Physics>().colliderCount(),
                      w->module<AudioModule>().sourceCount(), w->assets().size(), w->activeRoutineCount()};
    };
    const Counts once = counts();
    for (int trip = 1; trip <= 12; ++trip) {
        w->loadScene(2);
        w.step(30);
        ASSERT_TRUE(w->assets().holds<AudioClip>("audio/music-river.wav"));
        ASSERT_TRUE(w->assets().holds<Template>("templates/intro-creak.json"));
        w->loadScene(1);
        w.step(30);
        EXPECT_FALSE(w->assets().holds<AudioClip>("audio/music-river.wav")) << "the next level's music stays";
        EXPECT_FALSE(w->assets().holds<Template>("templates/intro-creak.json"));
        const Counts now = counts();
        ASSERT_TRUE(now == once) << "after trip " << trip << ": objects " << now.objects << " ("
                                 << once.objects << "), colliders " << now.colliders << " (" << once.colliders
                                 << "), sources " << now.sources << " (" << once.sources << "), assets "
                                 << now.assets << " (" << once.assets << "), routines " << now.routines
                                 << " (" << once.routines << ")";
    }
}

}  // namespace
}  // namespace wf::scenario
