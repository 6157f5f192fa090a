#pragma once
// Timed routines as C++20 coroutines. A component starts one with
// startRoutine(); the world resumes it after each wait:
//
//   Routine Door::Open() {
//       co_await WaitForSeconds{2};   // scaled game seconds
//       co_await WaitForPhysicsTick{};
//       co_await NextFrame{};
//       co_await Close();             // runs another routine to its end
//   }
//
// A routine ends when it returns, when it is stopped, or when its object is
// removed or switched off. A null-reference error inside it ends it with one log line.

#include "engine/core/Coroutine.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace wf {

using RoutineId = std::uint64_t;

enum class WaitKind { None, Seconds, RealSeconds, PhysicsTick, NextFrame };

/// Shared by the nested frames of one started routine: what its innermost frame waits for.
struct RoutineTask {
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double seconds = 0;
    std::exception_ptr error;
    bool done = false;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> parent;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            if (task) task->error = std::current_exception();
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle handle() const { return h_; }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        h_.promise().task = parent.promise().task;
        h_.promise().parent = parent;
        return h_;
    }
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

inline std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent && p.task && !p.task->error) return p.parent;
    if (p.task) p.task->done = true;
    return std::noop_coroutine();
}

namespace detail {
inline void setWait(Routine::Handle h, WaitKind kind, double seconds) {
    RoutineTask* t = h.promise().task;
    t->leaf = h;
    t->wait = kind;
    t->seconds = seconds;
}
}  // namespace detail

/// Waits this many seconds of scaled game time (frozen while the time scale is 0).
struct WaitForSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::setWait(h, WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};

/// Waits this many seconds of real time.
struct WaitForSecondsRealtime {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        detail::setWait(h, WaitKind::RealSeconds, seconds);
    }
    void await_resume() const noexcept {}
};

/// Resumes after the next physics tick and its events.
struct WaitForPhysicsTick {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::setWait(h, WaitKind::PhysicsTick, 0); }
    void await_resume() const noexcept {}
};

/// Resumes in the next frame, after its frame ticks.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { detail::setWait(h, WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

}  // namespace wf
