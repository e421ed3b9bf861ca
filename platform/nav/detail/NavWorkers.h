#pragma once
// The crowd's helper threads, private to platform/nav. A step of the crowd whose agents do not
// read what the others write in that step (each reads the state the step before left) is split
// into runs of consecutive agents that the threads take one after another; every agent's result
// is then the same whichever thread worked it out, so a crowd moves the same on any number of
// threads. The calling thread takes runs too, and the helpers wait for work without a lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pw::nav_detail {

class NavWorkers {
public:
    /// `threads` counts the calling thread: 1 starts no helper.
    explicit NavWorkers(int threads);
    ~NavWorkers();
    NavWorkers(const NavWorkers&) = delete;
    NavWorkers& operator=(const NavWorkers&) = delete;

    [[nodiscard]] int threads() const { return int(helpers_.size()) + 1; }
    /// Work on items [begin, end) on thread `lane` (0: the caller, 1..threads()-1: the helpers).
    using Job = std::function<void(int begin, int end, int lane)>;
    /// Calls `job` over [0, count) in runs spread over the threads; returns when all are done.
    /// True when the caller, with no run left to take, waited for the helpers twice as long as it
    /// worked itself and over 200 us: the system held a helper up in the middle of its run (it
    /// lends the core to another program for a while).
    bool run(int count, const Job& job);

private:
    void helperLoop(int lane);
    /// Takes and works runs of the current step until none is left.
    void work(std::uint32_t step, int lane);
    /// Spins a while for `ready`, then sleeps until a wake() finds it true.
    template <class Pred>
    void waitFor(Pred ready);
    /// Wakes the sleepers after a change they may wait for.
    void wake();

    std::vector<std::thread> helpers_;
    /// The step (high half), its runs and its next run (16 bits each): a helper late for a step
    /// finds the step number changed and takes nothing of the next one by mistake.
    std::atomic<std::uint64_t> next_{0};
    std::atomic<std::uint32_t> step_{0}; ///< what the helpers wait on
    std::atomic<int> done_{0};           ///< runs of the current step finished
    std::atomic<bool> stop_{false};
    std::atomic<int> sleepers_{0};
    std::mutex sleepLock_;
    std::condition_variable sleep_;
    const Job* job_ = nullptr;
    int count_ = 0, runLength_ = 1, runs_ = 0;
};

} // namespace pw::nav_detail
