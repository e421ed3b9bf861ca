// The mission scene's figures: loading "CrazyLevelScene" and the town "MainScene" (target 40 ms
// each) and one headless frame of the running mission (target 0.3 ms median), with the services
// the app creates.

#include "bench/mission/SceneRig.h"
#include "shell/GameManagerMaster.h"

#include <benchmark/benchmark.h>

#include <string>

namespace pw {
namespace {

using MissionRig = bench::SceneRig;

/// Loading a scene over the one before (itself): parse, check, unload, build.
void loadScene(benchmark::State& state, const std::string& scene) {
    MissionRig rig(0);
    for (auto _ : state) {
        if (!rig.scenes->loadScene(scene)) state.SkipWithError((scene + " does not load").c_str());
        benchmark::DoNotOptimize(rig.world.objectCount());
    }
    state.counters["objects"] = double(rig.world.objectCount());
}
void BM_LoadCrazyLevelScene(benchmark::State& state) { loadScene(state, "CrazyLevelScene"); }
void BM_LoadMainScene(benchmark::State& state) { loadScene(state, "MainScene"); }
BENCHMARK(BM_LoadCrazyLevelScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadMainScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

/// One frame of a mission in play: set up, start popup dismissed, time running.
void BM_MissionFrame(benchmark::State& state) {
    MissionRig rig(int(state.range(0)));
    if (!rig.scenes->loadScene("CrazyLevelScene")) state.SkipWithError("CrazyLevelScene does not load");
    rig.frames(125);
    auto* flow = rig.world.findObjectOfType<Utiltiy::GameManagerMaster>();
    if (!flow) state.SkipWithError("no GameManagerMaster");
    flow->startok();
    rig.frames(2);
    for (auto _ : state) rig.world.frame(1.0f / 60);
    state.counters["objects"] = double(rig.world.objectCount());
}
BENCHMARK(BM_MissionFrame)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace pw

BENCHMARK_MAIN();
