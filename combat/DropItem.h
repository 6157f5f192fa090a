#pragma once
// A random item drop, rolled once when its object comes into the scene.

#include "engine/core/Core.h"

#include <vector>

namespace wf {

/// One possible drop: its template and the inclusive range of rolls that yield it.
struct ItemDr {
    Asset<Template> itemPrefab;  ///< the dropped item
    int dropRateMin = 0;         ///< lowest roll that drops it
    int dropRateMax = 0;         ///< highest roll that drops it
};

class DropItem final : public Component {
public:
    std::vector<int> dropRate1;       ///< for level data; not read
    std::vector<int> dropRate2;       ///< for level data; not read
    int dropPercentMax = 100;         ///< exclusive upper bound of the roll
    std::vector<ItemDr> itemDrop{3};  ///< possible drops, tested in order

    /// Rolls r in [0, dropPercentMax) and clones the first entry whose range holds r, at this
    /// object's position with the item template's own rotation. Nothing when none matches.
    void start() override;
};

}  // namespace wf
