#include "platform/nav/detail/NavWorkers.h"

#include <algorithm>
#include <chrono>

namespace pw::nav_detail {

namespace {

using Clock = std::chrono::steady_clock;

/// How long a thread keeps looking before it sleeps: the crowd's steps follow each other within
/// microseconds (the next frame's first one after the game's other work, in a busy scene), and a
/// sleeping thread takes far longer than that to wake. Past its first spins it gives way.
constexpr auto kSpin = std::chrono::microseconds(150);

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

constexpr std::uint64_t pack(std::uint32_t step, std::uint32_t runs, std::uint32_t next) {
    return std::uint64_t(step) << 32 | std::uint64_t(runs) << 16 | next;
}

} // namespace

template <class Pred>
void NavWorkers::waitFor(Pred ready) {
    const Clock::time_point start = Clock::now();
    for (int i = 1; !ready(); ++i) {
        if (i < 256) {
            relax();
            continue;
        }
        // A thread held up may wait for this core: give it way.
        std::this_thread::yield();
        if (i % 16 != 0 || Clock::now() < start + kSpin) continue;
        // The count goes up before the last look, and wake() changes what it waits for before it
        // reads the count: either the look sees the change or wake() sees the sleeper.
        std::unique_lock lock(sleepLock_);
        sleepers_.fetch_add(1);
        while (!ready()) sleep_.wait(lock);
        sleepers_.fetch_sub(1);
        return;
    }
}

void NavWorkers::wake() {
    if (sleepers_.load() == 0) return;
    { std::lock_guard lock(sleepLock_); }
    sleep_.notify_all();
}

NavWorkers::NavWorkers(int threads) {
    const int helpers = std::clamp(threads, 1, 64) - 1;
    helpers_.reserve(std::size_t(helpers));
    for (int lane = 1; lane <= helpers; ++lane) helpers_.emplace_back([this, lane] { helperLoop(lane); });
}

NavWorkers::~NavWorkers() {
    stop_.store(true);
    step_.fetch_add(1);
    wake();
    for (std::thread& t : helpers_) t.join();
}

void NavWorkers::helperLoop(int lane) {
    std::uint32_t seen = 0; // the step when the pool was made: a helper slow to start misses nothing
    for (;;) {
        waitFor([&] { return step_.load() != seen; });
        seen = step_.load();
        if (stop_.load(std::memory_order_acquire)) return;
        work(seen, lane);
    }
}

void NavWorkers::work(std::uint32_t step, int lane) {
    for (;;) {
        std::uint64_t v = next_.load(std::memory_order_acquire);
        std::uint32_t run = 0, runs = 0;
        for (;;) {
            run = std::uint32_t(v & 0xffff);
            runs = std::uint32_t((v >> 16) & 0xffff);
            if (std::uint32_t(v >> 32) != step || run >= runs) return;
            if (next_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_acquire)) break;
        }
        // The run is ours: the caller waits for it before it changes the job, and may change it
        // as soon as the count below reaches the last run.
        const int begin = int(run) * runLength_;
        (*job_)(begin, std::min(begin + runLength_, count_), lane);
        if (done_.fetch_add(1) + 1 == int(runs)) wake();
    }
}

bool NavWorkers::run(int count, const Job& job) {
    const int lanes = threads();
    if (count <= 0) return false;
    if (lanes == 1 || count == 1) {
        job(0, count, 0);
        return false;
    }
    // Eight runs a thread: one held up by the system leaves the rest to the others.
    runLength_ = std::max(1, (count + lanes * 8 - 1) / (lanes * 8));
    runs_ = std::min((count + runLength_ - 1) / runLength_, 0xffff);
    runLength_ = (count + runs_ - 1) / runs_;
    job_ = &job;
    count_ = count;
    done_.store(0, std::memory_order_relaxed);
    const std::uint32_t step = step_.load(std::memory_order_relaxed) + 1;
    next_.store(pack(step, std::uint32_t(runs_), 0), std::memory_order_release);
    step_.store(step);
    wake();
    const Clock::time_point start = Clock::now();
    work(step, 0);
    const Clock::time_point idle = Clock::now();
    waitFor([&] { return done_.load() == runs_; });
    job_ = nullptr;
    return Clock::now() - idle > std::max<Clock::duration>(2 * (idle - start), std::chrono::microseconds(200));
}

} // namespace pw::nav_detail
