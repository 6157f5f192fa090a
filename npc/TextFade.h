#pragma once
// The fade shared by the fading texts: in over half a second, held, out over
// half a second, all on the scaled game clock so a paused game holds it.

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace wf {

/// Seconds each fade of a fading text takes.
inline constexpr float kTextFadeSeconds = 0.5f;

/// Fades `text` in, waits `holdSeconds` of game time, fades it out.
Routine fadeInHoldOut(Ref<Text> text, float holdSeconds);

/// The lines top to bottom, each after the first preceded by "\n".
std::string joinLines(const std::vector<std::string>& lines);

}  // namespace wf
