#pragma once
// A trader that greets the player who comes within 3 units: it turns until
// its forward ray (from 0.5 units up) meets the player, says a voice line,
// writes its offer into the trade window and shows it. The window's buy
// control calls BuyItem, which spends Cost coins of NeededItems' counter and
// makes the goods at AtThisPoint, or shows the no-money window. Walking away
// closes the windows; after a purchase the trader only idles.

#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Core.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace wf {

class TradeNpc final : public Component {
public:
    Ref<GameObject> playergo;               ///< runtime: the object tagged "Player", from the start hook
    Asset<AnimationClip> Idle;              ///< idle clip, played by name on the trader
    Asset<AnimationClip> Rotate;            ///< clip played while turning
    Asset<AnimationClip> Say;               ///< talking clip; its length is the talking time
    int LookOnTarget = 0;                   ///< runtime: 0 turning, 1 facing reached this frame, 2 greeted
    float rotateSpeed = 0;                  ///< turning fraction per second
    bool startAU = false;                   ///< runtime: this visit's voice line has played
    std::vector<Asset<AudioClip>> sayClip;  ///< voice lines, one picked at random; empty: silent
    Ref<Text> TradeTextUI;                  ///< the text field of the trade window
    std::string TradeText;                  ///< the offer, written into TradeTextUI at each greeting
    Ref<GameObject> TradeWindow;            ///< the trade window
    Ref<GameObject> HaventMoneyWindow;      ///< tells the player the coins do not suffice
    Ref<Transform> AtThisPoint;             ///< where bought goods appear, and their rotation
    std::vector<Asset<Template>> CreatableObjects;  ///< the goods one purchase makes, in order
    int Cost = 0;                                   ///< price in coins
    bool buying = false;                            ///< runtime: sold; the trader no longer greets

    /// Finds the player and idles.
    void start() override;
    /// Near and unsold: turn, then greet; otherwise close the windows.
    void update() override;

    /// Plays Idle (a delayed invocation after the greeting).
    void IdleAnim();
    /// Hides both windows; the next greeting says a voice line again.
    void DisableWindows();
    /// With enough coins: pays, makes the goods and hides the windows; else shows the no-money window.
    void BuyItem();
};

}  // namespace wf
