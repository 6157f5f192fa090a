#pragma once
// Shows the ad manager's interstitial when its scene starts, if one has loaded by then. In the
// scene where the manager itself first starts there is none yet, so nothing shows there.

#include "engine/core/Component.h"

namespace wf {

class ShowAdsAtStart final : public Component {
public:
    /// Calls ShowAds of the manager in AdmobManager::instance; does nothing without a manager.
    void start() override;
};

}  // namespace wf
