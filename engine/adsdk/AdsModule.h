#pragma once
// The interstitial-advertising SDK of a world, and the simulated ad network behind it.
//
// The game initialises the SDK, creates an interstitial for an ad unit, subscribes to its events,
// builds a request, loads it, asks whether it has loaded and shows it (see Interstitial).
//
// Threads and the frame. A load's work runs on the loading thread (see AdLoader); its outcome is
// due `loadTime` seconds of real time after the load. Every event — the initialisation's
// completion, loaded, failed to load, opening, closed, leaving the application — reaches the game
// on the main thread at one point of the frame: the start, after input is sampled and before any
// start hook or tick. A due outcome is waited for there if the work has not finished, so a headless
// run gives the same events at the same frames, whatever the loading thread does.
//
// The shown ad is a full-screen overlay drawn over all UI: a card with the advertiser's picture
// marked "Advertisement", a countdown and then the close control. While it is up it takes all
// input (the game reads a quiet frame; fingers it held are cancelled); tapping the card is a
// click-through (leaving the application, the network's clickUrl opened); tapping the close control
// closes it and raises the closed event.

#include "engine/adsdk/AdCreative.h"
#include "engine/adsdk/AdLoader.h"
#include "engine/adsdk/AdNetworkSettings.h"
#include "engine/adsdk/Interstitial.h"
#include "engine/core/Module.h"
#include "engine/ui/DrawList.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wf {

class World;

class AdsModule final : public Module {
public:
    /// The network's published test unit: it serves test ads, marked as such on screen.
    static constexpr const char* kTestInterstitialUnit = "wayfarer-sim/test-interstitial";

    explicit AdsModule(World& world);
    ~AdsModule() override;
    /// Runs the overlay's input, finishes due loads and raises the frame's events (see above).
    void beginFrame(World& world) override;

    // The SDK --------------------------------------------------------------------------------------

    /// Initialises the SDK; `done` is called at the next event point. Loading does not wait for it.
    void initialize(std::function<void()> done);
    bool initialized() const { return initialized_; }
    /// A new interstitial for `unitId`; it loads nothing until asked.
    std::shared_ptr<Interstitial> createInterstitial(const std::string& unitId);
    /// A default request, without targeting.
    AdRequest buildRequest() const { return {}; }

    // The network ------------------------------------------------------------------------------------

    /// The settings in force now: defaults, the game file, the stored settings, the command line.
    AdNetworkSettings networkSettings() const;
    /// Settings from the command line, "KEY=VALUE" each, over every other layer. Throws
    /// std::invalid_argument with the reason for a wrong one (and keeps the earlier ones).
    void setCommandLineSettings(const std::vector<std::string>& assignments);
    /// Replaces the loader (tests; the platform's is the default). Loads under way are abandoned.
    void setLoader(std::unique_ptr<AdLoader> loader);
    /// Loads started so far.
    int loadsStarted() const { return static_cast<int>(serial_); }
    /// Loads whose outcome has not been raised yet.
    int loadsPending() const { return static_cast<int>(loads_.size()); }

    // The overlay ------------------------------------------------------------------------------------

    /// An ad is on screen.
    bool showing() const { return shown_ != nullptr; }
    /// Where the overlay's parts are this frame (GUI pixels, origin top-left), while an ad is shown.
    struct Layout {
        Rect screen, card, button;
        std::optional<Rect> close;  ///< once the countdown is over
        int secondsLeft = 0;        ///< countdown shown, whole seconds rounded up; 0 once it is over
    };
    std::optional<Layout> layout() const;

private:
    friend class Interstitial;
    enum class EventKind { Initialized, Loaded, Failed, Opening, Closed, Leaving };
    struct Event {
        EventKind kind;
        std::weak_ptr<Interstitial> ad;
        std::string message;
        std::function<void()> callback;  // Initialized
    };
    struct Load {
        std::weak_ptr<Interstitial> ad;
        double due = 0;
        std::unique_ptr<AdLoader::Pending> pending;
    };
    enum class Control { None, Close, Card };

    void startLoad(std::shared_ptr<Interstitial> ad);
    void startShow(std::shared_ptr<Interstitial> ad);
    void warn(const std::string& text);
    void trace(const char* what, const Interstitial& ad, const std::string& message = {});
    void takeInput();
    Control controlAt(const Layout& l, Vec2 p) const;
    void activate(Control c);
    void finishDueLoads();
    void raiseEvents();
    void draw(DrawList& out) const;

    World& world_;
    std::unique_ptr<AdLoader> loader_;
    std::vector<Load> loads_;  // in load order; destroyed before the loader
    std::vector<Event> events_;
    std::vector<std::string> commandLine_;
    std::uint64_t serial_ = 0;
    bool initialized_ = false;
    bool overlayAdded_ = false;

    std::shared_ptr<Interstitial> shown_;
    double shownAt_ = 0;    // real time
    float countdown_ = 0;   // of the shown ad
    std::string clickUrl_;  // of the shown ad
    bool tookTouches_ = false;
    std::map<int, Control> presses_;  // pointer (finger id, -1 the mouse) → control it pressed
};

/// The advertising SDK of a world.
AdsModule& adsOf(World& world);

}  // namespace wf
