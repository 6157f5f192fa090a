/*
 * Keeps one ad manager alive across scenes and runs its interstitial in a cycle: awake claims the
 * slot, start requests the first ad, ShowAds shows it once loaded, and the closed event requests
 * the next. The slot lives in the world's statics, so two worlds have separate managers. SDK
 * events come back through toManager, which runs each handler as a hook of the world.
 */
#include "ads/AdmobManager.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace wf {

namespace {

struct Statics {
    Ref<AdmobManager> instance;
};

// An SDK event handed to the manager as one of its hooks, so that a failure in it is reported like
// any other; a manager removed meanwhile hears nothing.
template <class F>
auto toManager(AdmobManager& m, const char* handler, F f) {
    // Only the pointer `handler` is captured, not its text, so it must outlive the subscription;
    // the callers pass string literals.
    return [self = Ref<AdmobManager>(m), handler, f](auto&&... args) {
        if (AdmobManager* mgr = self.get()) mgr->world().callHook(*mgr, handler, [&] { f(*mgr, args...); });
    };
}

}  // namespace

Ref<AdmobManager>& AdmobManager::instance(World& world) {
    return world.statics<Statics>().instance;
}

void AdmobManager::awake() {
    Ref<AdmobManager>& current = instance(world());
    if (!current) {
        current = this;
        world().keepAcrossScenes(gameObject());
    } else if (current.get() != this) {
        world().destroy(gameObject());
    }
}

void AdmobManager::start() {
    // The callback is empty because start does not wait for it: the first request goes out in this
    // same call.
    if (PublishingApp) adsOf(world()).initialize([] {});
    instance(world()) = this;
    RequestInterstitial();
}

void AdmobManager::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) ShowAds();
}

void AdmobManager::RequestInterstitial() {
    AdsModule& sdk = adsOf(world());
    interstitial = sdk.createInterstitial(PublishingApp ? PublishId : TestId);
    interstitial->onLoaded(
        toManager(*this, "HandleOnAdLoaded", [](AdmobManager& m) { m.HandleOnAdLoaded(); }));
    interstitial->onFailedToLoad(
        toManager(*this, "HandleOnAdFailedToLoad",
                  [](AdmobManager& m, const std::string& msg) { m.HandleOnAdFailedToLoad(msg); }));
    interstitial->onOpening(
        toManager(*this, "HandleOnAdOpened", [](AdmobManager& m) { m.HandleOnAdOpened(); }));
    interstitial->onClosed(
        toManager(*this, "HandleOnAdClosed", [](AdmobManager& m) { m.HandleOnAdClosed(); }));
    interstitial->onLeavingApplication(toManager(*this, "HandleOnAdLeavingApplication",
                                                 [](AdmobManager& m) { m.HandleOnAdLeavingApplication(); }));
    // Loading comes last, so that all five handlers are in place before this request can raise an
    // event.
    interstitial->load(sdk.buildRequest());
}

void AdmobManager::ShowAds() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void AdmobManager::HandleOnAdLoaded() {
    log("HandleAdLoaded event received");
}

void AdmobManager::HandleOnAdFailedToLoad(const std::string& message) {
    log("HandleFailedToReceiveAd event received with message: " + message);
}

void AdmobManager::HandleOnAdOpened() {
    log("HandleAdOpened event received");
}

void AdmobManager::HandleOnAdClosed() {
    // Replaces `interstitial` while the closed ad's own event is being handled, so code after this
    // must not expect the old ad there.
    RequestInterstitial();
    log("HandleAdClosed event received");
}

void AdmobManager::HandleOnAdLeavingApplication() {
    log("HandleAdLeavingApplication event received");
}

namespace {
// The handlers are not listed as operations; SDK events reach them through toManager.
const Registration<AdmobManager> kAdmobManager("AdmobManager", [](auto& t) {
    WF_FIELDS(t, TestId, PublishId, PublishingApp);
    WF_OPS(t, RequestInterstitial, ShowAds);
});
}  // namespace

}  // namespace wf
