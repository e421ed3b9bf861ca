#pragma once
// The coroutine handle and the suspend types the sequences use, from <coroutine> or, on a
// standard library that has only the experimental header (the browser build's), from that one.

#if __has_include(<coroutine>)
#include <coroutine>
namespace pw::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
} // namespace pw::coro
#else
#include <experimental/coroutine>
namespace pw::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace pw::coro
#endif
