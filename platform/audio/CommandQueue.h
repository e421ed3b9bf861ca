#pragma once
// A single-producer, single-consumer ring of trivially copyable commands: the game thread pushes,
// the audio callback pops. Neither side locks or allocates; a full ring refuses the push.

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <type_traits>

namespace pw {

template <class T, std::size_t Capacity>
class CommandQueue {
    static_assert(std::is_trivially_copyable_v<T>, "commands cross threads by copy");
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    /// Producer side. False when the ring is full (the command is dropped).
    [[nodiscard]] bool push(const T& item) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
        items_[tail & (Capacity - 1)] = item;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    /// Consumer side. Empty when nothing is waiting.
    [[nodiscard]] std::optional<T> pop() {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
        T item = items_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return item;
    }
    /// Approximate from either side.
    [[nodiscard]] std::size_t size() const { return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire); }
    static constexpr std::size_t capacity() { return Capacity; }

private:
    std::array<T, Capacity> items_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

} // namespace pw
