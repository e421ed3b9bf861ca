// Frame cost of the object model: update dispatch, timed-sequence resume, Ref access.

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>

using namespace pw;

namespace {

/// Rotates its position about the up axis by 1 rad/s.
class Spinner : public Component {
public:
    void update() override {
        float a = world().time().deltaTime;
        // Both old coordinates are read before the write, so the turn keeps the distance from the
        // axis. The angle equals the frame time because the speed is 1 rad/s.
        Vec3 p = transform().localPosition();
        float c = std::cos(a), s = std::sin(a);
        transform().setLocalPosition({p.x * c + p.z * s, p.y, -p.x * s + p.z * c});
    }
};

/// An update that does nothing: the dispatch cost alone.
class Idle : public Component {
public:
    void update() override { benchmark::DoNotOptimize(this); }
};

// Holds an endless sequence that suspends once per frame, so each frame costs one resume per
// component.
class Waiter : public Component {
public:
    Sequence loop() {
        for (;;) co_await nextFrame();
    }
};

/// Reports seconds per unit of work ("8.4n" = 8.4 ns).
void perUnit(benchmark::State& state, const char* name, double unitsPerIteration) {
    // kIsRate divides the units by the elapsed time and kInvert turns the result over: 1,000,000
    // units in 0.01 s give 1e-8, shown as 10n.
    state.counters[name] = benchmark::Counter(unitsPerIteration * double(state.iterations()),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class T>
void fill(World& world, int n) {
    // Objects are laid out in rows of 100: number 250 stands at x 50, z 2.
    for (int i = 0; i < n; ++i) {
        GameObject& o = world.createObject("o");
        o.transform().setLocalPosition({float(i % 100), 0, float(i / 100)});
        o.addComponent<T>();
    }
    // Running one frame here keeps the cost of starting the components out of the callers' timed
    // loops.
    world.frame(1.0f / 60.0f); // starts
}

void BM_Frame10kSpinners(benchmark::State& state) {
    World world;
    fill<Spinner>(world, 10000);
    for (auto _ : state) world.frame(1.0f / 60.0f);
    perUnit(state, "s_per_component", 10000.0);
}
BENCHMARK(BM_Frame10kSpinners)->Unit(benchmark::kMicrosecond);

void BM_UpdateDispatch10k(benchmark::State& state) {
    World world;
    fill<Idle>(world, 10000);
    for (auto _ : state) world.frame(1.0f / 60.0f);
    perUnit(state, "s_per_component", 10000.0);
}
BENCHMARK(BM_UpdateDispatch10k)->Unit(benchmark::kMicrosecond);

void BM_SequenceResume(benchmark::State& state) {
    World world;
    constexpr int kCount = 10000;
    for (int i = 0; i < kCount; ++i) {
        Waiter* w = world.createObject("w").addComponent<Waiter>();
        w->startSequence(w->loop());
    }
    for (auto _ : state) world.frame(1.0f / 60.0f);
    perUnit(state, "s_per_resume", kCount);
}
BENCHMARK(BM_SequenceResume)->Unit(benchmark::kMicrosecond);

void BM_RefAccess(benchmark::State& state) {
    World world;
    std::vector<Ref<Idle>> refs;
    for (int i = 0; i < 1024; ++i) refs.emplace_back(world.createObject("r").addComponent<Idle>());
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division, which works because 1024 is a power of two:
        // 1024 & 1023 is 0.
        benchmark::DoNotOptimize(refs[i & 1023].get());
        ++i;
    }
}
BENCHMARK(BM_RefAccess);

void BM_PeakRss10kWorld(benchmark::State& state) {
    // The world is built and destroyed inside the loop, so the reported time covers both as well
    // as the first frame.
    for (auto _ : state) {
        World world;
        fill<Spinner>(world, 10000);
        benchmark::DoNotOptimize(world.objectCount());
    }
    // ru_maxrss is the peak of the whole process so far, so benchmarks that ran earlier can raise
    // it. Run this one alone through the benchmark filter to get its own figure.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kb"] = double(usage.ru_maxrss);
}
BENCHMARK(BM_PeakRss10kWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // A main of its own, in place of BENCHMARK_MAIN, turns the log echo off before any benchmark
    // runs, so that writing to stderr is not timed.
    Log::setEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
