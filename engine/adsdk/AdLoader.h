#pragma once
// The platform seam of ad loading. A load's work (asking the network, making the ad) starts when
// the game loads an ad and is collected on the main thread when the load is due; the game never
// sees the thread, so its events and traces do not depend on how fast the work ran.
//
// Desktop builds run the work on a loading thread (ThreadAdLoader); builds without threads (the
// browser) run it on the main loop when it is collected (MainLoopAdLoader). makePlatformAdLoader
// is the one place that chooses.

#include "engine/adsdk/AdCreative.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace wf {

/// What a finished load gives: an ad to show, or the network's reason for having none.
struct AdLoadOutcome {
    bool filled = false;
    std::string message;  ///< why not, when not filled
    AdCreative creative;  ///< when filled
};

class AdLoader {
public:
    using Work = std::function<AdLoadOutcome()>;

    /// One load under way.
    class Pending {
    public:
        virtual ~Pending() = default;
        /// The outcome, on the main thread; waits for the work if it has not finished. Once only.
        virtual AdLoadOutcome collect() = 0;
    };

    virtual ~AdLoader() = default;
    /// Starts `work`, which must touch nothing but what it owns. Dropping the result abandons it.
    virtual std::unique_ptr<Pending> start(Work work) = 0;
};

/// Runs the work on one loading thread, made on first use and joined when the loader goes.
class ThreadAdLoader final : public AdLoader {
public:
    ThreadAdLoader() = default;
    /// Waits for the work running now; work not begun is dropped.
    ~ThreadAdLoader() override;
    std::unique_ptr<Pending> start(Work work) override;

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<AdLoadOutcome()>> queue_;  // guarded by mutex_
    bool stopping_ = false;                                  // guarded by mutex_
    std::thread worker_;                                     // main thread only
};

/// Runs the work on the main loop when it is collected: the form for platforms without threads.
class MainLoopAdLoader final : public AdLoader {
public:
    std::unique_ptr<Pending> start(Work work) override;
};

/// The loader of this platform.
std::unique_ptr<AdLoader> makePlatformAdLoader();

}  // namespace wf
