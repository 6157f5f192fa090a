#include "combat/DropItem.h"

namespace wf {

void DropItem::start() {
    // An empty roll range drops nothing (a range would give 0 and drop the first entry).
    if (dropPercentMax <= 0) return;
    const int r = world().random().range(0, dropPercentMax);
    for (const ItemDr& item : itemDrop) {
        if (item.dropRateMin <= r && r <= item.dropRateMax) {
            world().instantiate(*item.itemPrefab, transform().position(),
                                item.itemPrefab->root->transform().rotation());
            return;
        }
    }
}

namespace {
const RecordRegistration<ItemDr> kItemDr("ItemDr",
                                         [](auto& t) { WF_FIELDS(t, itemPrefab, dropRateMin, dropRateMax); });
const Registration<DropItem> kDropItem("DropItem", [](auto& t) {
    WF_FIELDS(t, dropRate1, dropRate2, dropPercentMax, itemDrop);
});
}  // namespace

}  // namespace wf
