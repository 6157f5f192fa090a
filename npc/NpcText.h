#pragma once
// One part of a sequenced NPC's conversation: its subtitle lines and voice line.

#include "engine/audio/AudioClip.h"
#include "engine/core/Assets.h"

#include <string>
#include <vector>

namespace wf {

struct NpcText {
    std::vector<std::string> lines;  ///< subtitle lines, top to bottom
    Asset<AudioClip> SayClip;        ///< the part's voice line
};

}  // namespace wf
