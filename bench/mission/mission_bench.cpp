// The mission scene's figures: loading "CrazyLevelScene" and the town "MainScene" (target 40 ms
// each) and one headless frame of the running mission (target 0.3 ms median), with the services
// the app creates; and the load of the adventure's story and trailer scenes beside it.

#include "app/rig/SceneRig.h"
#include "shell/GameManagerMaster.h"

#include <benchmark/benchmark.h>

namespace pw {
namespace {

/// The mission scene's rig: the stored mission index decides which mission the scene sets up.
struct MissionRig : SceneRig {
    explicit MissionRig(int storedLevel) : SceneRig("mission", [storedLevel](Store& s) { s.setInt("Level", storedLevel); }) {}
};

/// Loads one scene of the build list again and again.
void loadScene(benchmark::State& state, const char* name) {
    MissionRig rig(0);
    for (auto _ : state) {
        if (!rig.scenes->loadScene(name)) state.SkipWithError(fmt::format("{} does not load", name).c_str());
        benchmark::DoNotOptimize(rig.world.objectCount());
    }
    state.counters["objects"] = double(rig.world.objectCount());
}

void BM_LoadCrazyLevelScene(benchmark::State& state) { loadScene(state, "CrazyLevelScene"); }
void BM_LoadMainScene(benchmark::State& state) { loadScene(state, "MainScene"); }
BENCHMARK(BM_LoadCrazyLevelScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadMainScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// The adventure's opening story and its trailer (target 40 ms each).
BENCHMARK_CAPTURE(loadScene, story, "story")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(loadScene, Storyboard, "Storyboard")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
