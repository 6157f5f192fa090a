/*
 * Takes one simulated device through a series of orientations, one frame apart, and checks which
 * screen orientation the shared Input holds after each frame.
 */
#include "engine/input/InputModule.h"
#include "player/CameraRotation.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

TEST(CameraRotation, FollowsLandscapeOrientationsAndKeepsTheLastOneOtherwise) {
    using D = DeviceOrientation;
    using S = ScreenOrientation;
    struct Step {
        D held;
        S screen;  // after the frame
    };
    // One device turned about in sequence: only landscape orientations reach the screen.
    const Step steps[] = {
        {D::Portrait, S::AutoRotation},
        {D::LandscapeLeft, S::LandscapeLeft},
        {D::LandscapeRight, S::LandscapeRight},
        {D::FaceUp, S::LandscapeRight},
        {D::FaceDown, S::LandscapeRight},
        {D::Portrait, S::LandscapeRight},
        {D::PortraitUpsideDown, S::LandscapeRight},
        {D::Unknown, S::LandscapeRight},
        {D::LandscapeLeft, S::LandscapeLeft},
        {D::FaceUp, S::LandscapeLeft},
    };
    TestWorld w;
    w.load(R"({"objects": [{"name": "Camera", "components": [{"type": "CameraRotation"}]}]})");
    Input& input = inputOf(w.world());
    // All rows run in the same world, so a row such as FaceUp expects what the last landscape row
    // left behind. Moving or removing a row can change what later rows must expect; the first
    // Portrait row still sees AutoRotation because nothing has set the screen yet.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(deviceOrientationName(s.held)));
        input.setDeviceOrientation(s.held);
        w.step();
        EXPECT_EQ(input.screenOrientation(), s.screen);
    }
}

}  // namespace
}  // namespace wf
