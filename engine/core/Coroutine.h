#pragma once
// The standard coroutine names. The browser build's libc++ (13) has no <coroutine> yet and keeps
// the same names in <experimental/coroutine>; they are brought into std here, so the game's
// code is the same on every platform.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
