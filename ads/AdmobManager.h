#pragma once
// The one ad manager of the game: it owns the single interstitial, requests one at its start and a
// fresh one each time a shown ad is closed, and shows the current one, when it has loaded, at its
// trigger volume and for ShowAdsAtStart. Its object survives scene changes (its trigger volume goes
// along, at the same place, into every later scene); a manager placed in a later scene removes
// itself and takes no further part.
//
// The SDK raises the ad's events on the main thread at the start of a frame (see AdsModule), so
// the handlers, which log and request the next ad, never race the game.

#include "engine/adsdk/AdsModule.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>

namespace wf {

class AdmobManager final : public Component {
public:
    /// The one live manager of `world` (class-wide); empty before the first and after it is removed.
    static Ref<AdmobManager>& instance(World& world);

    std::string TestId = AdsModule::kTestInterstitialUnit;     ///< ad unit while PublishingApp is false
    std::string PublishId = AdsModule::kTestInterstitialUnit;  ///< ad unit while PublishingApp is true
    bool PublishingApp = false;  ///< use PublishId, and initialise the SDK explicitly at start

    /// Creation hook: the first manager becomes `instance` and survives scene changes; a later one
    /// removes its own object.
    void awake() override;
    /// Initialises the SDK when PublishingApp is set, becomes `instance` and requests an ad.
    void start() override;
    /// The player walking into the trigger volume shows the ad.
    void onTriggerEnter(Collider& other) override;

    /// Creates a new interstitial for the chosen unit (dropping the earlier one), subscribes the
    /// five handlers and loads a default request.
    void RequestInterstitial();
    /// Shows the current interstitial if it has loaded; otherwise does nothing (nothing is queued).
    void ShowAds();

    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    /// Requests the next ad first, then logs.
    void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    /// The interstitial of the current request, for tests and tools; null before the first.
    const Interstitial* currentInterstitial() const { return interstitial.get(); }

private:
    std::shared_ptr<Interstitial> interstitial;
};

}  // namespace wf
