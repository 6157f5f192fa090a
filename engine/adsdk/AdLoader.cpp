/*
 * Runs ad loads behind one interface, either on a worker thread or at the moment of collection.
 * The threaded loader queues each work item as a packaged task and gives the caller the matching
 * future; the other keeps the function and calls it in collect.
 */
#include "engine/adsdk/AdLoader.h"

#include "engine/platform/Platform.h"

namespace wf {

namespace {

class FuturePending final : public AdLoader::Pending {
public:
    explicit FuturePending(std::future<AdLoadOutcome> f) : future_(std::move(f)) {}
    AdLoadOutcome collect() override { return future_.get(); }

private:
    std::future<AdLoadOutcome> future_;
};

class DeferredPending final : public AdLoader::Pending {
public:
    explicit DeferredPending(AdLoader::Work w) : work_(std::move(w)) {}
    AdLoadOutcome collect() override { return work_(); }

private:
    AdLoader::Work work_;
};

}  // namespace

ThreadAdLoader::~ThreadAdLoader() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Destroying a task that has not run breaks its promise, so a later collect on it throws
        // std::future_error instead of waiting for ever.
        queue_.clear();
    }
    wake_.notify_all();
    // Not joinable when no load was ever started.
    if (worker_.joinable()) worker_.join();
}

std::unique_ptr<AdLoader::Pending> ThreadAdLoader::start(Work work) {
    std::packaged_task<AdLoadOutcome()> task(std::move(work));
    // The future has to be taken before the task is moved into the queue.
    auto pending = std::make_unique<FuturePending>(task.get_future());
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_one();
    return pending;
}

void ThreadAdLoader::run() {
    for (;;) {
        std::packaged_task<AdLoadOutcome()> task;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested before sleeping, so a task queued before the worker got here
            // is not missed.
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so start can queue more work meanwhile.
        task();  // the outcome (or the work's exception) goes to the future
    }
}

std::unique_ptr<AdLoader::Pending> MainLoopAdLoader::start(Work work) {
    return std::make_unique<DeferredPending>(std::move(work));
}

std::unique_ptr<AdLoader> makePlatformAdLoader() {
    if (!platform::hasThreads()) return std::make_unique<MainLoopAdLoader>();
    return std::make_unique<ThreadAdLoader>();
}

}  // namespace wf
