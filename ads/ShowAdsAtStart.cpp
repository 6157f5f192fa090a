/*
 * Passes a scene's start on to the current ad manager, looked up at that moment and not stored.
 */
#include "ads/ShowAdsAtStart.h"

#include "ads/AdmobManager.h"
#include "engine/core/Registry.h"

namespace wf {

void ShowAdsAtStart::start() {
    if (AdmobManager* manager = AdmobManager::instance(world()).get()) manager->ShowAds();
}

namespace {
const Registration<ShowAdsAtStart> kShowAdsAtStart("ShowAdsAtStart", [](auto&) {});
}  // namespace

}  // namespace wf
