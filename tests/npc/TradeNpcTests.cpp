/*
 * Takes a trader through visits and purchases: a player nearer than 3 units makes it turn, a ray
 * that meets them opens the offer, and walking away closes both windows and readies the next
 * greeting. BuyItem then either takes the coins and creates the goods, or swaps the offer for the
 * no-money window. TradeScene builds the world and steps it, and the coin count is shared through
 * NeededItems, so tests set it directly before buying.
 */
#include "engine/anim/Animation.h"
#include "engine/ui/Text.h"
#include "npc/TradeNpc.h"
#include "quest/NeededItems.h"
#include "tests/quest/VillageTestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using village::playerObject;
using village::VillageTestWorld;

// The trader stands at (0, 1, 0), so this point is 20 units away and the next one 2.5, both at the
// trader's own height.
const Vec3 kFar{0, 1, -20};
const Vec3 kBehind{0, 1, -2.5f};  // within 3 units, behind the trader, which faces +z

struct TradeScene : VillageTestWorld {
    explicit TradeScene(const std::string& fields = "") {
        load(
            {playerObject(kFar),
             R"({"name": "Trade Window", "children": [{"name": "Offer", "components": [{"type": "Text"}]}]})",
             R"({"name": "No Money"})",
             R"({"name": "Stall Point", "position": [2, 0, 1], "rotation": [0, 45, 0]})",
             R"({"name": "Trader", "position": [0, 1, 0], "components": [
                  {"type": "Animation", "fields": {"clips": ["anim/idle.json", "anim/rotate.json", "anim/say.json"]}},
                  {"type": "AudioSource", "fields": {"playOnAwake": false}},
                  {"type": "TradeNpc", "fields": {"Idle": "anim/idle.json", "Rotate": "anim/rotate.json",
                    "Say": "anim/say.json", "rotateSpeed": 5, "sayClip": ["audio/voice-a.wav"],
                    "TradeTextUI": "Trade Window/Offer", "TradeText": "A lantern for 3 coins?",
                    "TradeWindow": "Trade Window", "HaventMoneyWindow": "No Money", "AtThisPoint": "Stall Point",
                    "CreatableObjects": ["templates/goods-a.json", "templates/goods-b.json"], "Cost": 3)" +
                 (fields.empty() ? "" : ", " + fields) + "}}]}"});
        // Neither window is marked inactive in the scene; this frame lets the trader close them
        // for a player who starts far away.
        w().step();
    }
    TradeNpc& trader() { return w().component<TradeNpc>("Trader"); }
    // Returns a reference to the world's own count, so a test can assign through it as well as
    // read it.
    int& coins() { return NeededItems::Coins(world()); }
    int stepUntilGreeted(int frames) {
        for (int i = 1; i <= frames; ++i) {
            w().step();
            if (trader().LookOnTarget == 2) return i;
        }
        // A timeout gives -1, which fails the callers' greater-than checks and is the expected
        // result when the view is blocked.
        return -1;
    }
};

TEST(TradeNpc, GreetsAPlayerWithinThreeUnitsOnceItsRayMeetsThemAndClosesWhenTheyLeave) {
    TradeScene s;
    EXPECT_FALSE(s.active("Trade Window")) << "far away, both windows are closed every frame";
    EXPECT_FALSE(s.active("No Money"));
    EXPECT_TRUE(s.w().component<Animation>("Trader").isPlaying("Idle"));

    // The limit is exclusive: from z = -3 to the trader at z = 0 is exactly 3, which does not
    // count as near.
    s.movePlayer({0, 1, -3});  // exactly 3 units: still far
    // Opened by hand to show that the trader closes the window on each frame with a far player,
    // not just at the moment they leave.
    s.w().object("Trade Window").setActive(true);
    s.w().step();
    EXPECT_FALSE(s.active("Trade Window"));
    EXPECT_EQ(s.trader().LookOnTarget, 0);

    s.movePlayer(kBehind);
    EXPECT_TRUE(s.w().component<Animation>("Trader").isPlaying("Rotate"));
    // The half turn takes several frames, and the offer has to wait until the ray along the new
    // direction reaches the player.
    ASSERT_GT(s.stepUntilGreeted(100), 3);
    EXPECT_TRUE(s.active("Trade Window"));
    EXPECT_EQ(s.w().component<Text>("Offer").text, "A lantern for 3 coins?");
    EXPECT_EQ(s.sounds, std::vector<std::string>{"audio/voice-a.wav"});
    s.w().step();
    EXPECT_TRUE(s.w().component<Animation>("Trader").isPlaying("Say"));

    // Each visit says its line again.
    s.movePlayer(kFar);
    EXPECT_FALSE(s.active("Trade Window"));
    // Leaving clears startAU; if it stayed set, the second visit would pass without its voice
    // line.
    EXPECT_FALSE(s.trader().startAU);
    s.movePlayer(kBehind);
    ASSERT_GT(s.stepUntilGreeted(100), 0);
    EXPECT_EQ(s.sounds.size(), 2u);
}

TEST(TradeNpc, BuyingTakesTheCoinsAndMakesEveryGoodAtThePointOrShowsTheNoMoneyWindow) {
    TradeScene s;
    s.movePlayer(kBehind);
    ASSERT_GT(s.stepUntilGreeted(100), 0);

    // One coin short of the cost of 3: the purchase is refused with the coins untouched and no
    // goods created.
    s.coins() = 2;
    s.trader().BuyItem();
    EXPECT_FALSE(s.active("Trade Window"));
    EXPECT_TRUE(s.active("No Money"));
    EXPECT_EQ(s.coins(), 2);
    EXPECT_EQ(s.count("Goods A"), 0);
    s.w().step(10);
    EXPECT_TRUE(s.active("No Money")) << "up until the player walks away";
    EXPECT_FALSE(s.active("Trade Window")) << "the offer does not reopen before the next visit";
    s.movePlayer(kFar);
    EXPECT_FALSE(s.active("No Money"));

    s.movePlayer(kBehind);
    ASSERT_GT(s.stepUntilGreeted(100), 0);
    // Exactly the price is enough: 3 - 3 leaves 0.
    s.coins() = 3;
    s.trader().BuyItem();
    EXPECT_TRUE(s.trader().buying);
    EXPECT_EQ(s.coins(), 0);
    EXPECT_FALSE(s.active("Trade Window"));
    EXPECT_FALSE(s.active("No Money"));
    for (const char* goods : {"Goods A", "Goods B"}) {
        SCOPED_TRACE(goods);
        // One purchase creates one object from each entry of CreatableObjects, and both take the
        // position and the 45 degree yaw of the stall point.
        ASSERT_EQ(s.count(goods), 1);
        const Transform& t = s.w()->find(goods)->transform();
        EXPECT_EQ(t.position(), (Vec3{2, 0, 1}));
        EXPECT_NEAR(t.eulerAngles().y, 45, 1e-3f);
    }

    // Sold: the trader no longer greets, and keeps the windows closed.
    const size_t lines = s.sounds.size();
    // The player is still in range, so it is the completed sale, not distance, that closes this
    // window again.
    s.w().object("Trade Window").setActive(true);
    s.w().step(30);
    EXPECT_FALSE(s.active("Trade Window"));
    EXPECT_EQ(s.trader().LookOnTarget, 0);
    EXPECT_EQ(s.sounds.size(), lines);
}

TEST(TradeNpc, AnObstacleInTheWayKeepsItTurningWithoutAnOffer) {
    TradeScene blocked;
    // Set at z = -1.2, between the trader at 0 and the player at -2.5, so the ray meets the post
    // first.
    blocked.world().createObject("Post").transform().setPosition({0, 1.5f, -1.2f});
    blocked.w().object("Post").addComponent("BoxCollider");
    blocked.movePlayer(kBehind);
    // 150 frames is half as many again as the other tests allow, so a slow turn cannot explain the
    // missing offer.
    EXPECT_EQ(blocked.stepUntilGreeted(150), -1);
    EXPECT_FALSE(blocked.active("Trade Window"));
    EXPECT_TRUE(blocked.w().component<Animation>("Trader").isPlaying("Rotate"));
    // A forward z below -0.99 means within about 8 degrees of -z: the turn is complete, and the
    // ray alone holds back the greeting.
    EXPECT_LT(blocked.w().object("Trader").transform().forward().z, -0.99f)
        << "it has turned to face the post";
}

}  // namespace
}  // namespace wf
