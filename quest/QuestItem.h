#pragma once
// One entry of NeededItems' quest list: an object lying in the world and its icon in the row.

#include "engine/core/Core.h"
#include "engine/ui/Sprite.h"

namespace wf {

struct QuestItem {
    Ref<Transform> Qobject;     ///< the item in the world; collected by coming within 2 units of it
    Asset<Sprite> textreStart;  ///< icon shown while the item is missing
    Asset<Sprite> textreFound;  ///< icon shown once it is found
    bool found = false;         ///< collected
    Ref<Transform> ItemNull;  ///< the icon's template (a UI object outside any canvas); from start, the icon
};

}  // namespace wf
