#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   pw::Sequence GameManagerMaster::strtok() {
//       co_await pw::wait(2.0f);   // scaled seconds; stalls while the time scale is 0
//       ...
//   }
//   startSequence(strtok());
//
// A sequence runs at once up to its first wait. It ends when it returns, when it is stopped
// through its handle, or when its owner's object is deactivated or destroyed; it is never resumed
// into a dead component. Disabling only the component does not end it.

#include "platform/core/Coroutine.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace pw {

/// A background operation a sequence can wait for (a scene load, for instance).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    /// 0..1, rising.
    [[nodiscard]] virtual float progress() const = 0;
    [[nodiscard]] virtual bool isDone() const = 0;
};

/// What a suspended sequence waits for; armed by the scheduler when the sequence suspends.
struct WaitCondition {
    enum class Kind { None, Seconds, UnscaledSeconds, NextFrame, Until };
    Kind kind = Kind::None;
    double amount = 0;          ///< seconds, for the timed kinds
    double until = 0;           ///< deadline once armed
    std::int64_t afterFrame = 0; ///< never resumes in the frame it suspended in
    bool armed = false;
    std::function<bool()> predicate;
};

class Sequence {
public:
    struct promise_type {
        WaitCondition wait;
        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() {
        if (handle_) handle_.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return bool(handle_); }

private:
    Handle handle_;
};

/// Identifies a running sequence, for stopSequence.
struct SequenceHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SequenceHandle&) const = default;
};

namespace detail {
struct WaitAwaiter {
    WaitCondition condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) { h.promise().wait = std::move(condition); }
    void await_resume() const noexcept {}
};
} // namespace detail

/// Waits seconds of scaled game time; a 0-second wait resumes on the next frame, even at time scale 0.
inline detail::WaitAwaiter wait(float seconds) {
    return {{WaitCondition::Kind::Seconds, double(seconds), 0, 0, false, {}}};
}
/// Waits seconds of unscaled time (goes on while the game is paused).
inline detail::WaitAwaiter waitUnscaled(float seconds) {
    return {{WaitCondition::Kind::UnscaledSeconds, double(seconds), 0, 0, false, {}}};
}
inline detail::WaitAwaiter nextFrame() { return {{WaitCondition::Kind::NextFrame, 0, 0, 0, false, {}}}; }
/// Checks the predicate once per frame from the next frame on.
inline detail::WaitAwaiter waitUntil(std::function<bool()> predicate) {
    return {{WaitCondition::Kind::Until, 0, 0, 0, false, std::move(predicate)}};
}
/// Waits for a background operation to finish.
inline detail::WaitAwaiter waitFor(std::shared_ptr<AsyncOperation> op) {
    return waitUntil([op = std::move(op)] { return !op || op->isDone(); });
}
inline detail::WaitAwaiter operator co_await(std::shared_ptr<AsyncOperation> op) { return waitFor(std::move(op)); }

} // namespace pw
