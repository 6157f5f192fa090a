#pragma once
// Carries out the input timeline's calls, messages, field sets and time scales on a world.

#include "engine/input/InputTimeline.h"

namespace wf {

class World;

/// Runs one action now; a missing object or component is one error line in the world's log.
void runTimelineAction(World& world, const TimelineAction& action);

}  // namespace wf
