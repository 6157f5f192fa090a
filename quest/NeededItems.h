#pragma once
// The quest list, its icon row and the coin counter, on the player object.
//
// At start the coin counter goes to 0 and one icon per quest item is made
// from the item's template under StartPoint, a row running to the left of it.
// Each frame every item still lying within 2 units of the player is taken:
// its icon turns to the found sprite, a take sound is made and the item is
// removed; once all are found the barrier (destroyngObject) is removed and
// the passage (activatingObject) switched on. The counter is written to
// CoinsTxt every frame. The player's death sends "DisableCoins".

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "quest/QuestItem.h"

#include <vector>

namespace wf {

class NeededItems final : public Component {
public:
    std::vector<QuestItem> Items;      ///< the quest items, in icon order
    Ref<GameObject> destroyngObject;   ///< removed when all items are found; may be empty
    Ref<GameObject> activatingObject;  ///< switched on when all items are found; may be empty
    int NeedItemsCount = 0;            ///< runtime: entries in Items, from the start hook
    int CurItemsCount = 0;             ///< runtime: entries found at the last count
    Asset<Template> TakeSound;         ///< made at the player at each quest-item pickup
    Ref<Transform> StartPoint;         ///< UI anchor of the icon row: icon 0 sits on its pivot
    float Offset = 70;                 ///< spacing of the icons to the left, in StartPoint's canvas units
    Ref<Text> CoinsTxt;                ///< shows the coin counter

    /// The coin counter: one per running program (kept across scene loads, never stored).
    static int& Coins(World& world);

    void start() override;
    void update() override;

    /// Counts the found entries; when all are found, removes destroyngObject and switches on
    /// activatingObject.
    void UpdateItems();
    /// Sets the coin counter to 0 (the named message "DisableCoins").
    void DisableCoins();
};

}  // namespace wf
