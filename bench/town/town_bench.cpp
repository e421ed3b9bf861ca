// The living town's figures: loading "MainScene" (target 40 ms) and one headless frame with all of
// it at work (target 0.3 ms median): ten cars driving the block, the chasing car after the husband,
// the principal walking up to him, the collection quest out, the day and night, the snow and the
// turning signs, and the park's monsters and timid creatures busy with the husband, who walks
// through the park and keeps his health. The drawn frame is scene_draw_bench's (bench/mission).

#include "app/rig/SceneRig.h"
#include "characters/PrincipalMotor.h"
#include "characters/VehicleAIMotor.h"
#include "platform/nav/NavMesh.h"
#include "platform/core/Transform.h"
#include "platform/kit/StatusC.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace pw {
namespace {

void BM_LoadTown(benchmark::State& state) {
    SceneRig rig("town");
    for (auto _ : state) {
        if (!rig.scenes->loadScene("MainScene")) state.SkipWithError("MainScene does not load");
        benchmark::DoNotOptimize(rig.world.objectCount());
    }
    state.counters["objects"] = double(rig.world.objectCount());
}
BENCHMARK(BM_LoadTown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

/// One frame of the whole town. The chase and the principal are started at once (in play they
/// wait for the player to come by), and the husband walks a circle through the monster park so
/// that the monsters notice him, follow and hit, and the creatures flee; his health stays full.
void BM_TownFrameEverythingOn(benchmark::State& state) {
    SceneRig rig("town-all");
    if (!rig.scenes->loadScene("MainScene")) state.SkipWithError("MainScene does not load");
    GameObject* husband = rig.world.find("Husband");
    auto* status = husband ? husband->getComponent<StatusC>() : nullptr;
    if (!status) {
        state.SkipWithError("MainScene lacks the husband");
        return;
    }
    int cars = 0;
    for (VehicleAIMotor* car : rig.world.findObjectsOfType<VehicleAIMotor>()) {
        ++cars;
        if (!car->waypoint) car->StartDelay();
    }
    for (PrincipalMotor* principal : rig.world.findObjectsOfType<PrincipalMotor>()) principal->StartDelay();
    for (int i = 0; i < 240; ++i) rig.world.frame(1.0f / 60); // every start delay has run out
    const Vec3 park{-88, 0, 104};
    std::int64_t frame = 0;
    for (auto _ : state) {
        const float a = float(++frame) / 300.0f;
        husband->transform().setPosition(park + Vec3(9 * std::cos(a), 0, 9 * std::sin(a)));
        status->health = status->maxHealth;
        rig.world.frame(1.0f / 60);
    }
    state.counters["objects"] = double(rig.world.objectCount());
    state.counters["cars"] = double(cars);
    state.counters["bake_ms"] = rig.nav->lastBakeMicros() / 1000;
    state.counters["nav_polygons"] = double(rig.nav->polygonCount());
}
BENCHMARK(BM_TownFrameEverythingOn)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace pw

BENCHMARK_MAIN();
