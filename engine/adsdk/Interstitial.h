#pragma once
// One full-screen ad of an ad unit, from request to close:
//   Idle → load() → Loading → Loaded (or Failed) → show() → Showing → closed by the player → Closed.
// Its five events are raised once per occurrence, always on the main thread at the start of a
// frame (see AdsModule), whatever thread the load ran on. Made by AdsModule::createInterstitial.

#include "engine/adsdk/AdCreative.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wf {

class AdsModule;

/// A request for an ad. The network takes no targeting, so the default request is all there is.
struct AdRequest {};

class Interstitial : public std::enable_shared_from_this<Interstitial> {
public:
    enum class State { Idle, Loading, Loaded, Failed, Showing, Closed };
    using Handler = std::function<void()>;
    using FailHandler = std::function<void(const std::string& message)>;

    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    const std::string& unitId() const { return unitId_; }
    State state() const { return state_; }

    // Subscriptions; each handler is called in the order subscribed.
    void onLoaded(Handler h) { loaded_.push_back(std::move(h)); }
    /// The message says why the network gave no ad.
    void onFailedToLoad(FailHandler h) { failed_.push_back(std::move(h)); }
    void onOpening(Handler h) { opening_.push_back(std::move(h)); }
    void onClosed(Handler h) { closed_.push_back(std::move(h)); }
    /// The player tapped the ad and is taken to the advertiser's page.
    void onLeavingApplication(Handler h) { leaving_.push_back(std::move(h)); }

    /// Starts loading in the background; ends with the loaded or the failed event. Only an Idle or
    /// Failed ad loads; otherwise a warning is logged and nothing happens.
    void load(const AdRequest& request);
    /// True once loaded and until shown.
    bool isLoaded() const { return state_ == State::Loaded; }
    /// Puts a loaded ad on screen (the opening event follows, later the closed event); does nothing
    /// when not loaded, and logs a warning when another ad is on screen.
    void show();

private:
    friend class AdsModule;
    Interstitial(AdsModule& sdk, std::string unitId) : sdk_(sdk), unitId_(std::move(unitId)) {}

    AdsModule& sdk_;
    std::string unitId_;
    State state_ = State::Idle;
    AdCreative creative_;  // once loaded
    std::vector<Handler> loaded_, opening_, closed_, leaving_;
    std::vector<FailHandler> failed_;
};

}  // namespace wf
