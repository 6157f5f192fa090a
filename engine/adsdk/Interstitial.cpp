/*
 * Guards the steps of an ad's life before the SDK sees them. Both methods test the state, change
 * it and then hand over a shared pointer to the ad, so a refused call changes nothing.
 */
#include "engine/adsdk/Interstitial.h"

#include "engine/adsdk/AdsModule.h"

namespace wf {

void Interstitial::load(const AdRequest&) {
    if (state_ != State::Idle && state_ != State::Failed) {
        sdk_.warn("an interstitial of unit '" + unitId_ +
                  "' can load only once until it fails; load ignored");
        return;
    }
    state_ = State::Loading;
    sdk_.startLoad(shared_from_this());
}

void Interstitial::show() {
    if (state_ != State::Loaded) return;
    if (sdk_.showing()) {
        sdk_.warn("an ad is already on screen; the interstitial of unit '" + unitId_ + "' is not shown");
        return;
    }
    state_ = State::Showing;
    sdk_.startShow(shared_from_this());
}

}  // namespace wf
