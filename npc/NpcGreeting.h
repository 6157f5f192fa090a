#pragma once
// The greeting steps TalkerNpc and TradeNpc share: turning about the vertical
// axis toward the player, and saying one voice line picked at random.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"

#include <vector>

namespace wf::npc {

/// One turning step of `npc` toward `target` about the vertical axis: the spherical
/// interpolation toward the horizontal look rotation by `fraction` (1 or more: all the way).
void turnToward(Transform& npc, const Vec3& target, float fraction);

/// Draws a line of `lines` at random and, unless `startAU` is set, sets it and plays that line on
/// `voice`. An empty list says nothing and leaves `startAU` as it is.
void sayOneOf(World& world, AudioSource& voice, const std::vector<Asset<AudioClip>>& lines, bool& startAU);

}  // namespace wf::npc
