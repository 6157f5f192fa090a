/*
 * Checks the item quest that NeededItems runs on the player, and the coin counter it shares with
 * Coin. At start the component copies an icon for each listed item into a row on the canvas.
 * Coming near an item then swaps its icon's sprite, makes a sound and removes the object, and the
 * last item removes the barrier and activates the passage. The counter belongs to the world and
 * not to the component, so it lasts from one level to the next until a NeededItems starts.
 * QuestScene steps once after loading, since the icons and the reset come from that start.
 */
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiModule.h"
#include "quest/Coin.h"
#include "quest/NeededItems.h"
#include "tests/quest/VillageTestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using village::playerObject;
using village::triggerObject;
using village::VillageTestWorld;

// Two pixels per canvas unit; the row's anchor is 40 pixels in from the top-right corner.
const char* const kCanvas = R"({"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [640, 360]}}],
  "children": [
    {"name": "Row", "components": [{"type": "RectTransform", "fields": {
       "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-20, -20], "sizeDelta": [30, 30]}}]},
    {"name": "Coins Text", "components": [{"type": "Text"}]}]})";
// Lies outside any canvas, so only its copies are drawn.
const char* const kIconTemplate = R"({"name": "Icon", "components": [
    {"type": "RectTransform", "fields": {"sizeDelta": [30, 30]}}, {"type": "Image"}]})";

// ItemNull names the icon template here, but once the quest has started the field holds the item's
// own copy in the row. The keys must be spelled exactly as the component's fields are.
std::string item(const char* object) {
    return std::string(R"({"Qobject": ")") + object +
           R"(", "textreStart": "ui/missing.png", "textreFound": "ui/found.png", "ItemNull": "Icon"})";
}

std::string threeItems() {
    return "[" + item("Apple") + ", " + item("Pear") + ", " + item("Plum") + "]";
}

struct QuestScene : VillageTestWorld {
    explicit QuestScene(const std::string& items = threeItems()) { loadQuest(items); }
    // Can be called again on a running scene to load the level anew. Barrier starts active and
    // Passage inactive, so completing the quest has a visible effect on both.
    void loadQuest(const std::string& items) {
        load({kCanvas, kIconTemplate,
              playerObject({0, 1, 0}, R"({"type": "NeededItems", "fields": {"Items": )" + items + R"(,
                  "destroyngObject": "Barrier", "activatingObject": "Passage", "TakeSound": "templates/effect.json",
                  "StartPoint": "Canvas/Row", "CoinsTxt": "Canvas/Coins Text"}})"),
              R"({"name": "Apple", "position": [10, 1, 0]})", R"({"name": "Pear", "position": [20, 1, 0]})",
              R"({"name": "Plum", "position": [30, 1, 0]})", R"({"name": "Barrier"})",
              R"({"name": "Passage", "active": false})"});
        w().step();
    }
    NeededItems& quest() { return w().component<NeededItems>("Player"); }
    // Throws for an index outside the list, and relies on the icon having a UiImage.
    const Sprite* icon(int i) { return quest().Items.at(i).ItemNull->getComponent<UiImage>()->sprite.get(); }
    // Tests compare this pointer with the one from icon, so loading a path again has to give the
    // same Sprite object.
    const Sprite* sprite(const char* path) { return world().assets().load<Sprite>(path).get(); }
};

TEST(NeededItems, StartMakesTheIconRowLeftOfTheAnchorAndResetsTheCoins) {
    QuestScene s;
    EXPECT_EQ(s.quest().NeedItemsCount, 3);
    EXPECT_EQ(s.count("Icon"), 4) << "the template and three icons";
    const Vec2 anchor = s.w().component<RectTransform>("Row").screenPivot();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Transform& icon = *s.quest().Items[i].ItemNull;
        EXPECT_EQ(icon.parent(), &s.w().object("Row").transform());
        EXPECT_EQ(icon.localScale(), vec3::one);
        EXPECT_EQ(s.icon(i), s.sprite("ui/missing.png"));
        // 70 canvas units are 140 pixels on this screen.
        EXPECT_EQ(icon.getComponent<RectTransform>()->screenPivot(), (anchor - Vec2{140.0f * i, 0}));
    }
    // Drawn: the three icons, none for the template outside the canvas.
    int drawn = 0;
    // Picks out the commands whose source ends in the object name Icon, so nothing else on the
    // canvas is counted.
    for (const DrawCommand& c : uiOf(s.world()).drawList().commands)
        if (c.source.ends_with(":Icon")) ++drawn;
    EXPECT_EQ(drawn, 3);

    // The counter outlives a level without NeededItems and goes back to 0 in the next with one.
    NeededItems::Coins(s.world()) = 7;
    s.load({R"({"name": "Meadow"})"});
    s.w().step();
    EXPECT_EQ(NeededItems::Coins(s.world()), 7);
    s.loadQuest(threeItems());
    EXPECT_EQ(NeededItems::Coins(s.world()), 0);
}

TEST(NeededItems, ItemsAreTakenWithinTwoUnitsAndTheLastOpensThePassageOnce) {
    QuestScene s;
    s.movePlayer({8, 1, 0});  // exactly 2 from the apple
    // The limit is exclusive: a distance of exactly 2 does not take the item, while the next
    // position, 10 - 8.01 = 1.99 away, does.
    EXPECT_FALSE(s.quest().Items[0].found);
    EXPECT_EQ(s.count("Effect"), 0);

    s.movePlayer({8.01f, 1, 0});
    EXPECT_TRUE(s.quest().Items[0].found);
    EXPECT_EQ(s.icon(0), s.sprite("ui/found.png"));
    EXPECT_EQ(s.icon(1), s.sprite("ui/missing.png"));
    EXPECT_EQ(s.count("Effect"), 1);
    EXPECT_EQ(s.quest().CurItemsCount, 1);
    s.w().step();
    EXPECT_TRUE(s.gone("Apple"));
    EXPECT_EQ(s.count("Effect"), 1) << "a taken item is taken once";
    EXPECT_TRUE(s.w()->find("Barrier"));

    // Pear and plum within reach in one frame: both taken, each with its sound, and the quest completes.
    s.w().object("Plum").transform().setPosition({21, 1, 0});
    // The plum was moved from x 30 to 21, so the player at 20.5 is 0.5 from both it and the pear
    // at 20. The sounds go from 1 to 3, and the third item completes the quest in the same move.
    s.movePlayer({20.5f, 1, 0});
    EXPECT_EQ(s.count("Effect"), 3);
    EXPECT_EQ(s.quest().CurItemsCount, 3);
    EXPECT_TRUE(s.active("Passage"));
    s.w().step();
    EXPECT_TRUE(s.gone("Barrier"));
    EXPECT_TRUE(s.gone("Pear"));
    EXPECT_TRUE(s.gone("Plum"));
}

// With no items both counts are 0 from the start. Equal counts alone must therefore not complete
// the quest; an item has to be taken.
TEST(NeededItems, AnEmptyListNeverCompletes) {
    QuestScene s("[]");
    EXPECT_EQ(s.quest().NeedItemsCount, 0);
    s.w().step(5);
    EXPECT_TRUE(s.w()->find("Barrier"));
    EXPECT_FALSE(s.active("Passage"));
}

TEST(Coin, ThePlayerTakesItTheCounterShowsItAndDeathClearsIt) {
    QuestScene s;
    const std::string coin = R"({"type": "Coin", "fields": {"PrefTr": "templates/effect.json"}})";
    // The coins come with the level: reload with two of them and a crate that is not the player.
    s.load(
        {kCanvas, kIconTemplate,
         playerObject({0, 1, 0}, R"({"type": "NeededItems", "fields": {"Items": [)" + item("Apple") + R"(],
                "TakeSound": "templates/effect.json", "StartPoint": "Canvas/Row", "CoinsTxt": "Canvas/Coins Text"}})"),
         R"({"name": "Apple", "position": [0, 1, 30]})", triggerObject("Coin 1", {5, 1, 0}, coin),
         triggerObject("Coin 2", {10, 1, 0}, coin),
         R"({"name": "Crate", "position": [10, 5, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]})"});
    s.w().step();
    Text& shown = s.w().component<Text>("Coins Text");
    EXPECT_EQ(shown.text, "0");

    s.w().step(60);  // the crate falls through the second coin
    EXPECT_EQ(NeededItems::Coins(s.world()), 0);
    EXPECT_EQ(s.count("Coin 2"), 1);

    s.movePlayer({5, 1, 0});
    EXPECT_EQ(NeededItems::Coins(s.world()), 1);
    EXPECT_EQ(s.count("Effect"), 1);
    s.movePlayer({10, 1, 0});
    // The text and the removal of the second coin are checked after one more frame, while the
    // counter itself is up to date at the pickup.
    s.w().step();
    EXPECT_EQ(NeededItems::Coins(s.world()), 2);
    EXPECT_EQ(shown.text, "2");
    EXPECT_TRUE(s.gone("Coin 1"));
    EXPECT_TRUE(s.gone("Coin 2"));

    s.movePlayer({0, 1, 29});
    ASSERT_TRUE(s.w().component<NeededItems>("Player").Items[0].found);
    // sendMessage returns true when a component handled the message, so a misspelt name would fail
    // here. It clears the counter and leaves the items' found flags as they were.
    EXPECT_TRUE(s.w().object("Player").sendMessage("DisableCoins"));
    s.w().step();
    EXPECT_EQ(NeededItems::Coins(s.world()), 0);
    EXPECT_EQ(shown.text, "0");
    EXPECT_TRUE(s.w().component<NeededItems>("Player").Items[0].found) << "found items stay found";
}

}  // namespace
}  // namespace wf
