// The town's traffic figures: one headless frame of "TrafficLoop" once everybody is under way
// (ten cars on the road loop, the chasing car after the walking player, the principal walking up
// and pointing); the whole town's frame has 0.3 ms, so the traffic's share must be well below.

#include "app/rig/SceneRig.h"
#include "characters/VehicleAIMotor.h"

#include <benchmark/benchmark.h>

namespace pw {
namespace {

void BM_TrafficFrame(benchmark::State& state) {
    SceneRig rig("traffic");
    if (!rig.scenes->loadScene("TrafficLoop")) state.SkipWithError("TrafficLoop does not load");
    std::size_t started = 0;
    int listener = rig.world.events().listen([&](const Json& e) {
        if (e.value("type", "") == "motor_start") ++started;
    });
    rig.frames(60 * 4); // the 3-second start wait, and under way
    if (started < 12) state.SkipWithError("the cars did not start");
    std::size_t cars = 0;
    rig.world.visit([&](GameObject& o) {
        if (o.getComponent<VehicleAIMotor>()) ++cars;
        return true;
    });
    for (auto _ : state) rig.world.frame(1.0f / 60);
    rig.world.events().unlisten(listener);
    state.counters["cars"] = double(cars);
    state.counters["started"] = double(started);
}
BENCHMARK(BM_TrafficFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace pw

BENCHMARK_MAIN();
