/*
 * Registers the two fields that NpcThreeSpeak reads for each part.
 */
#include "npc/NpcText.h"

#include "engine/core/Registry.h"

namespace wf {

namespace {
const RecordRegistration<NpcText> kNpcText("NpcText", [](auto& t) { WF_FIELDS(t, lines, SayClip); });
}  // namespace

}  // namespace wf
