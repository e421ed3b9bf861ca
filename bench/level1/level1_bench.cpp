// The fighting ground's figures: loading "Level1" (target 40 ms) and one headless frame while the
// husband attacks without pause (combo steps, attack objects, hits, dummies falling and standing
// up again; target 0.3 ms median), and one with every fighter at it at once: the husband swinging
// in the monsters' meadow, the monsters walking up and hitting him, dying and coming back, the
// timid creatures fleeing round him and the bully running for his hideout. All with the services
// the app creates.

#include "app/rig/SceneRig.h"
#include "characters/WeakAI.h"
#include "characters/bully2.h"
#include "combat/AttackTriggerC.h"
#include "platform/core/Transform.h"
#include "platform/kit/StatusC.h"
#include "platform/nav/NavAgent.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace pw {
namespace {

void BM_LoadLevel1(benchmark::State& state) {
    SceneRig rig("level1");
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
    SceneRig rig("level1");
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

/// One frame with everybody fighting. Every 4 s the timid creatures are put back round the husband
/// (so they flee again) and the bully back at his corner (so he runs again); the husband's health
/// is kept full so that the monsters keep hitting a living target.
void BM_FightFrameEveryFighter(benchmark::State& state) {
    SceneRig rig("level1-all");
    if (!rig.scenes->loadScene("Level1")) state.SkipWithError("Level1 does not load");
    auto* attack = rig.world.findObjectOfType<AttackTriggerC>();
    auto* bully = rig.world.findObjectOfType<bully2>();
    auto* husband = attack ? attack->getComponent<StatusC>() : nullptr;
    if (!attack || !bully || !husband) {
        state.SkipWithError("Level1 lacks the husband or the bully");
        return;
    }
    const Vec3 meadow{7, 0, -12};
    const Vec3 bullyCorner = bully->transform().position();
    attack->transform().setPosition(meadow);
    auto regroup = [&] {
        int i = 0;
        for (WeakAI* critter : rig.world.findObjectsOfType<WeakAI>()) {
            const float a = float(i++) * 2.1f;
            critter->transform().setPosition(meadow + Vec3(3 * std::cos(a), 0, 3 * std::sin(a)));
        }
        if (auto* agent = bully->getComponent<NavAgent>()) {
            agent->setEnabled(true);
            (void)agent->warp(bullyCorner);
        }
        bully->RunAway();
    };
    std::size_t hits = 0, monsterHits = 0, respawns = 0;
    int listener = rig.world.events().listen([&](const Json& e) {
        const std::string type = e.value("type", "");
        hits += type == "hit";
        monsterHits += type == "monster_hit";
        respawns += type == "respawn";
    });
    regroup();
    for (int i = 0; i < 30; ++i) rig.world.frame(1.0f / 60);
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (++frame % 240 == 0) {
            attack->transform().setPosition(meadow);
            regroup();
        }
        husband->health = husband->maxHealth;
        attack->StartHitting();
        rig.world.frame(1.0f / 60);
    }
    rig.world.events().unlisten(listener);
    state.counters["objects"] = double(rig.world.objectCount());
    state.counters["hits"] = double(hits);
    state.counters["monster_hits"] = double(monsterHits);
    state.counters["respawns"] = double(respawns);
    state.counters["navmesh_bake_ms"] = rig.nav->lastBakeMicros() / 1000; // the bully's ground, baked on the first frame
}
BENCHMARK(BM_FightFrameEveryFighter)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace pw

BENCHMARK_MAIN();
