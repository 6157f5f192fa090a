/*
 * Runs the item quest from icon row to reward. The start hook builds the icons and stores each in
 * its entry, update collects items by distance and swaps their icons, and UpdateItems recounts and
 * opens the way once enough are found. The coin counter is held per world rather than per
 * component, so other code can reach it through the static accessor.
 */
#include "quest/NeededItems.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <string>

namespace wf {

namespace {
struct CoinCounter {
    int Coins = 0;
};
}  // namespace

int& NeededItems::Coins(World& world) {
    return world.statics<CoinCounter>().Coins;
}

void NeededItems::start() {
    Coins(world()) = 0;
    NeedItemsCount = static_cast<int>(Items.size());
    // Icons follow list order, so entry i and its place in the row stay matched.
    for (size_t i = 0; i < Items.size(); ++i) {
        QuestItem& item = Items[i];
        GameObject& icon =
            world().instantiate(item.ItemNull->gameObject(), StartPoint->position(), kIdentity);
        icon.transform().setParent(&*StartPoint, true);
        icon.transform().setLocalScale(vec3::one);
        icon.getComponent<UiImage>()->sprite = item.textreStart;
        // A UI element sits where its RectTransform puts it, so the row is laid out in screen pixels:
        // the anchor's pivot, less i offsets of the anchor's canvas units.
        const Ref<RectTransform> anchor = StartPoint->getComponent<RectTransform>();
        // With Offset 70 and a canvas scale of 1.5, icon 2 sits 2 * 70 * 1.5 = 210 pixels left of
        // the anchor.
        const float step = static_cast<float>(i) * Offset * anchor->canvasScale();
        icon.getComponent<RectTransform>()->setScreenPosition(anchor->screenPivot() - Vec2{step, 0});
        // From here on the entry points at its own icon, no longer the template; update changes
        // the sprite through it.
        item.ItemNull = &icon.transform();
    }
}

void NeededItems::update() {
    for (QuestItem& item : Items) {
        Transform* lying = item.Qobject.get();
        // An item already taken is either gone or still awaiting removal; skipping both keeps it
        // from being collected twice.
        if (!lying || world().removalPending(lying->gameObject())) continue;
        // The bound is strict: an item exactly 2 units away stays.
        if (glm::distance(lying->position(), transform().position()) < 2.0f) {
            item.found = true;
            world().instantiate(*TakeSound, transform().position(), transform().rotation());
            item.ItemNull->getComponent<UiImage>()->sprite = item.textreFound;
            world().destroy(lying->gameObject());
            // Runs after found is set, so the last item counts at once.
            UpdateItems();
        }
    }
    CoinsTxt->text = std::to_string(Coins(world()));
}

void NeededItems::UpdateItems() {
    // Counting afresh means entries whose found was already set in the level data are included.
    CurItemsCount = 0;
    for (const QuestItem& item : Items)
        if (item.found) ++CurItemsCount;
    if (CurItemsCount >= NeedItemsCount) {
        if (GameObject* barrier = destroyngObject.get()) world().destroy(*barrier);
        if (GameObject* passage = activatingObject.get()) passage->setActive(true);
    }
}

void NeededItems::DisableCoins() {
    Coins(world()) = 0;
}

namespace {

const RecordRegistration<QuestItem> kQuestItem("QuestItem", [](auto& t) {
    WF_FIELDS(t, Qobject, textreStart, textreFound, found, ItemNull);
});

const Registration<NeededItems> kNeededItems("NeededItems", [](auto& t) {
    WF_FIELDS(t, Items, destroyngObject, activatingObject);
    WF_STATE(t, NeedItemsCount, CurItemsCount);
    WF_FIELDS(t, TakeSound, StartPoint, Offset, CoinsTxt);
    WF_OPS(t, UpdateItems, DisableCoins);
});

}  // namespace

}  // namespace wf
