// The fighting ground's figures: loading "Level1" (target 40 ms) and one headless frame while the
// husband attacks without pause (combo steps, attack objects, hits, dummies falling and standing
// up again; target 0.3 ms median), with the services the app creates.

#include "combat/AttackTriggerC.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace pw {
namespace {

namespace fs = std::filesystem;

/// The app's services around one World, a store in a scratch directory.
struct FightRig {
    FightRig() {
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        dir = fs::temp_directory_path() / fmt::format("pw-level1-bench-{}", getpid());
        fs::remove_all(dir);
        store = Store::open(dir);
        world.services().provide(store.get());
        input = std::make_unique<Input>(world);
        ui = std::make_unique<Ui>(world);
        ads = std::make_unique<HouseAdProvider>(world);
        AudioSettings a;
        a.directory = PELLWORTH_SOURCE_DIR "/assets/audio";
        audio = std::make_unique<AudioSystem>(world, a);
        AnimationSettings n;
        n.directory = PELLWORTH_SOURCE_DIR "/assets/anim";
        animation = std::make_unique<AnimationSystem>(world, n);
        physics = std::make_unique<PhysicsWorld>(world);
        nav = std::make_unique<NavMesh>(world, NavSettings{});
        scenes = std::make_unique<SceneManager>(world, PELLWORTH_SOURCE_DIR "/scenes");
    }
    ~FightRig() {
        scenes.reset();
        world.clear();
        nav.reset();
        physics.reset();
        animation.reset();
        audio.reset();
        ads.reset();
        ui.reset();
        input.reset();
        store.reset();
        fs::remove_all(dir);
    }

    fs::path dir;
    World world;
    std::unique_ptr<Store> store;
    std::unique_ptr<Input> input;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<NavMesh> nav;
    std::unique_ptr<Ui> ui;
    std::unique_ptr<HouseAdProvider> ads;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<AnimationSystem> animation;
    std::unique_ptr<SceneManager> scenes;
};

void BM_LoadLevel1(benchmark::State& state) {
    FightRig rig;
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
    FightRig rig;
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
