// A first session, as a player on a phone would play it: New game on the main
// menu, two seconds of walking with the drag joystick, a jump, a swim in the
// pool, Exit back to the menu, and Continue into the training ground again.

#include "tests/scenarios/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace wf::scenario {
namespace {

const char* const kPosition = "Player/Transform/position";
const char* const kSwim = "Player/CameraRelativeControlMy/swim";

// The capsule (height 2) rests its skin width (0.08) above the ground.
constexpr float kStandHeight = 1.08f;
// The pool's floor lies 1 below the ground; the pool spans z 14…26, its steps begin at 23.9.
constexpr float kPoolFloor = -1.0f;
constexpr float kPoolNear = 14, kPoolSteps = 23.9f;

// When each touch happens, seconds from the start.
constexpr double kNewGame = 0.5, kWalkFrom = 1.0, kWalkTo = 3.05, kJump = 3.5, kSwimFrom = 5.0,
                 kSwimTo = 6.75, kExit = 7.0, kContinue = 8.0, kRunFor = 9.0;

class FirstPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const Vec2 newGame = uiCentre(0, "New game"), resume = uiCentre(0, "Continue");
        const Vec2 stick = uiCentre(1, "Joystick"), jump = uiCentre(1, "Jump Button"),
                   exit = uiCentre(1, "Exit Button");
        // Beyond the joystick's range straight up the screen: full speed forward.
        const Vec2 forward = stick + Vec2{0, -110};

        Touches t;
        t.tap(kNewGame, 0, newGame);
        t.down(kWalkFrom, 0, stick).move(kWalkFrom + 0.05, 0, forward).up(kWalkTo, 0);
        t.tap(kJump, 1, jump);
        t.down(kSwimFrom, 0, stick).move(kSwimFrom + 0.05, 0, forward).up(kSwimTo, 0);
        t.tap(kExit, 0, exit);
        t.tap(kContinue, 0, resume);

        run_ = std::make_unique<ProgramRun>("first-play");
        code_ = run_->play(t, kRunFor, {kPosition, kSwim});
    }
    static void TearDownTestSuite() { run_.reset(); }

    const ProgramRun& run() const { return *run_; }
    Vec3 at(double t) const { return run_->vecAt(kPosition, t); }

    static std::unique_ptr<ProgramRun> run_;
    static int code_;
};

std::unique_ptr<ProgramRun> FirstPlay::run_;
int FirstPlay::code_ = -1;

bool anyStartsWith(const std::vector<std::string>& clips, const std::string& prefix) {
    return std::any_of(clips.begin(), clips.end(),
                       [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST_F(FirstPlay, RunsCleanly) {
    EXPECT_EQ(code_, 0) << run().errors();
    EXPECT_EQ(run().errors(), "");
    EXPECT_EQ(run().problems(), std::vector<std::string>{});
}

TEST_F(FirstPlay, NewGameExitAndContinueLoadTheTrainingGroundTheMenuAndTheTrainingGround) {
    ASSERT_EQ(run().sceneLoads(), (std::vector<int>{0, 1, 0, 1}));
    const std::vector<double> at = run().sceneLoadTimes();
    // Each load lands at the end of the frame of the click, a press let go 0.1 s after it began.
    EXPECT_NEAR(at[1], kNewGame + 0.1, 0.04);
    EXPECT_NEAR(at[2], kExit + 0.1, 0.04);
    EXPECT_NEAR(at[3], kContinue + 0.1, 0.04);
}

TEST_F(FirstPlay, StoresTheNewGameAndTheContinue) {
    EXPECT_EQ(run().storeWrites({"NewGame", "CurrentLevel"}),
              (std::vector<std::string>{"NewGame=0", "CurrentLevel=1", "NewGame=1"}));
}

TEST_F(FirstPlay, MenuButtonsClick) {
    EXPECT_EQ(run().sounds("Menu"), (std::vector<std::string>{"audio/click.wav", "audio/click.wav"}));
    // Each click sounds in the frame of its button's press, the frame the next scene is asked for.
    const std::vector<double> loads = run().sceneLoadTimes();
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(run().sounds("Menu", loads[1], loads[1]).size(), 1u);
    EXPECT_EQ(run().sounds("Menu", loads[3], loads[3]).size(), 1u);
}

TEST_F(FirstPlay, PlayerStartsOnTheSpawnMarker) {
    const Vec3 p = at(kWalkFrom - 0.05);
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, kStandHeight, 0.02);
    EXPECT_NEAR(p.z, 0, 1e-3);
}

TEST_F(FirstPlay, JoystickWalksThePlayerStraightAheadAtItsSpeed) {
    const Vec3 a = at(kWalkFrom + 1.0), b = at(kWalkFrom + 2.0), end = at(kJump - 0.05);
    // Full joystick forward is the motor's forward speed of 6 units a second, reached within 0.2 s.
    EXPECT_NEAR(b.z - a.z, 6.0f, 0.1f);
    EXPECT_GT(end.z, 10.5f);
    EXPECT_LT(end.z, kPoolNear - 0.5f);
    EXPECT_NEAR(end.x, 0, 1e-3);
    EXPECT_NEAR(end.y, kStandHeight, 0.02);
}

TEST_F(FirstPlay, JumpButtonJumpsAndThePlayerLandsWhereItTookOff) {
    const Vec3 before = at(kJump - 0.05), after = at(kSwimFrom - 0.05);
    const float peak = run().highestY(kPosition, kJump, kSwimFrom);
    // A tap holds the jump input for half a second: 0.8 for the tap and up to 0.8 more while held.
    EXPECT_GT(peak, kStandHeight + 1.2f);
    EXPECT_LT(peak, kStandHeight + 1.7f);
    EXPECT_NEAR(after.y, kStandHeight, 0.02);
    EXPECT_NEAR(after.z, before.z, 0.05);
    EXPECT_EQ(run().sounds("Jump Sound"), std::vector<std::string>{"audio/jump.wav"});
}

TEST_F(FirstPlay, WalkingIntoThePoolSwims) {
    EXPECT_FALSE(run().valueAt(kSwim, kSwimFrom).get<bool>()) << "swimming on the plaza";
    const auto swims = run().changes(kSwim, kSwimFrom, kExit);
    ASSERT_FALSE(swims.empty());
    EXPECT_EQ(swims.front().second, true);
    EXPECT_TRUE(run().valueAt(kSwim, kExit).get<bool>());

    const Vec3 inPool = at(kExit);
    EXPECT_NEAR(inPool.y, kPoolFloor + kStandHeight, 0.02);
    EXPECT_GT(inPool.z, kPoolNear + 0.4f);
    EXPECT_LT(inPool.z, kPoolSteps - 0.4f);
    EXPECT_TRUE(anyStartsWith(run().sounds("Player", kSwimFrom, kExit), "audio/water-stroke"))
        << "no swim strokes";
}

TEST_F(FirstPlay, FootstepsFollowTheGround) {
    // The walk starts on grass and crosses onto the stone plaza at z 6.
    constexpr float kPlazaFrom = 6;
    int onGrass = 0, onStone = 0;
    for (const Json& s : run().events("sound")) {
        const double t = s["time"].get<double>();
        if (s["object"] != "Player" || t < kWalkFrom || t > kJump) continue;
        const std::string clip = s["clip"].get<std::string>();
        const float z = at(t).z;
        if (std::abs(z - kPlazaFrom) < 0.5f) continue;  // the feet may be on either side
        const bool grass = z < kPlazaFrom;
        EXPECT_EQ(clip.rfind(grass ? "audio/grass-step" : "audio/stone-step", 0), 0u)
            << clip << " at z " << z;
        ++(grass ? onGrass : onStone);
    }
    EXPECT_GE(onGrass, 1);
    EXPECT_GE(onStone, 1);
}

TEST_F(FirstPlay, ContinueStartsTheTrainingGroundAfresh) {
    const Vec3 p = at(kRunFor);
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_NEAR(p.y, kStandHeight, 0.02);
    EXPECT_NEAR(p.z, 0, 1e-3);
    EXPECT_FALSE(run().valueAt(kSwim, kRunFor).get<bool>());
}

TEST(MainMenu, VolumeSliderStoresTheVolumeWhereItIsPressed) {
    Touches t;
    // The middle of the slider's track: half volume.
    t.tap(0.5, 0, uiCentre(0, "Volume"));
    ProgramRun run("volume");
    ASSERT_EQ(run.play(t, 1.0, {}), 0) << run.errors();
    // A fresh store starts at full volume.
    EXPECT_EQ(run.storeWrites({"SliderSound"}),
              (std::vector<std::string>{"SliderSound=1.0", "SliderSound=0.5"}));
}

}  // namespace
}  // namespace wf::scenario
