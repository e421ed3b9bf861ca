// The fighting ground's figures: loading "Level1" (target 40 ms) and one headless frame while the
// husband attacks without pause (combo steps, attack objects, hits, dummies falling and standing
// up again; target 0.3 ms median), with the services the app creates.

#include "bench/SceneRig.h"
#include "combat/AttackTriggerC.h"
#include "platform/core/Transform.h"

#include <benchmark/benchmark.h>

namespace pw {
namespace {

void BM_LoadLevel1(benchmark::State& state) {
    bench::SceneRig rig("level1");
    for (auto _ : state) {
        if (!rig.scenes->loadScene("Level1")) state.SkipWithError("Level1 does not load");
        benchmark::DoNotOptimize(rig.world.objectCount());
    }
    state.counters["objects"] = double(rig.world.objectCount());
}
BENCHMARK(BM_LoadLevel1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

/// One frame of the fight: the husband's attack request is renewed every frame, so a combo step,
/// its attack object or the recovery is always under way and the dummies keep falling.
void BM_FightFrame(benchmark::State& state) {
    bench::SceneRig rig("level1");
    if (!rig.scenes->loadScene("Level1")) state.SkipWithError("Level1 does not load");
    auto* attack = rig.world.findObjectOfType<AttackTriggerC>();
    if (!attack) state.SkipWithError("no AttackTriggerC");
    for (int i = 0; i < 30; ++i) rig.world.frame(1.0f / 60);
    std::size_t hits = 0;
    int listener = rig.world.events().listen([&](const Json& e) {
        if (e.value("type", "") == "hit") ++hits;
    });
    // Every 4 s he steps back to where he started, in front of the dummies, as a player would.
    const Vec3 home = attack ? attack->transform().position() : Vec3(0);
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (++frame % 240 == 0) attack->transform().setPosition(home);
        attack->StartHitting();
        rig.world.frame(1.0f / 60);
    }
    rig.world.events().unlisten(listener);
    state.counters["objects"] = double(rig.world.objectCount());
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_FightFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace pw

BENCHMARK_MAIN();
