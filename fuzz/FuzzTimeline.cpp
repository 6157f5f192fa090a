// Input timelines as a test author could break them: parsed, then fed for a few frames.

#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "engine/input/InputTimeline.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        wf::InputTimeline timeline = wf::InputTimeline::parse(wf::fuzz::text(data, size), "fuzz.json");
        wf::World world;
        world.log().setEcho(false);
        for (long frame = 0; frame < 5; ++frame) timeline.feed(wf::inputOf(world), frame, frame / 60.0);
    } catch (const wf::InputTimelineError&) {
    }
    return 0;
}
