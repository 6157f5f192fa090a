// A steady idle frame makes no heap allocations: once the level has settled, a frame in which
// nobody touches anything reuses what earlier frames made. Held for the main menu and the training
// ground as the program plays them headless, and as windowed play runs them, with the UI's draw
// list made each frame.
#include "app/Program.h"
#include "engine/core/Core.h"
#include "engine/ui/UiModule.h"
#include "tests/alloc/CountingAllocator.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace wf {
namespace {

struct Level {
    const char* name;
    int buildIndex;
};
constexpr Level kLevels[] = {{"main menu", 0}, {"training ground", 1}};
constexpr float kFrameTime = 1.0f / 60;  // the program's headless frame time
constexpr long kWarmUpFrames = 120;      // the level settles: the player lands, buffers reach their size
constexpr long kCountedFrames = 300;

// Counts the allocations of frames [first, first + count) of every world while armed; the
// earliest module of the frame, so the whole frame lies inside the window.
struct CountWindow {
    long first = 0, count = 0;
    bool armed = false;
    long made = -1;  // -1: the window was not reached
};
CountWindow gWindow;

class CountingModule final : public Module {
public:
    explicit CountingModule(World&) {}
    void beginFrame(World& world) override {
        if (!gWindow.armed) return;
        const long frame = static_cast<long>(world.time().frameCount);
        if (frame == gWindow.first) test::AllocationCounter::start();
        if (frame == gWindow.first + gWindow.count) {
            gWindow.made = test::AllocationCounter::stop();
            gWindow.armed = false;
        }
    }
};
const ModuleRegistration<CountingModule> kCountingModule(std::numeric_limits<int>::min());

TEST(IdleFrame, HeadlessProgramRunAllocatesNothingOnceSettled) {
    for (const Level& level : kLevels) {
        SCOPED_TRACE(level.name);
        test::TempFolder data("idledata");
        gWindow = {kWarmUpFrames + 1, kCountedFrames, true, -1};
        std::ostringstream out, err;
        const int code = runProgram(
            {"--headless", "--game", TestWorld::contentPath("game.json"), "--scene",
             std::to_string(level.buildIndex), "--frames", std::to_string(kWarmUpFrames + kCountedFrames + 1),
             "--data-dir", data.path().string()},
            out, err);
        gWindow.armed = false;
        ASSERT_EQ(code, 0) << err.str();
        ASSERT_GE(gWindow.made, 0) << "the run ended before the counted frames";
        EXPECT_EQ(gWindow.made, 0) << "heap allocations in " << kCountedFrames << " idle frames\n"
                                   << test::AllocationCounter::sites();
    }
}

TEST(IdleFrame, DrawnFrameAllocatesNothingOnceSettled) {
    for (const Level& level : kLevels) {
        SCOPED_TRACE(level.name);
        // A world of its own draws its UI every frame, as the window does.
        TestWorld w(TestWorld::defaultOptions(), kFrameTime);
        w.loadGame("game.json", level.buildIndex);
        w.step(static_cast<int>(kWarmUpFrames));
        ASSERT_FALSE(uiOf(w.world()).drawList().commands.empty());
        test::AllocationCounter::start();
        w.step(static_cast<int>(kCountedFrames));
        const long made = test::AllocationCounter::stop();
        EXPECT_EQ(made, 0) << "heap allocations in " << kCountedFrames << " drawn idle frames\n"
                           << test::AllocationCounter::sites();
    }
}

}  // namespace
}  // namespace wf
