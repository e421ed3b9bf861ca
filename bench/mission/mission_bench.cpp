// The mission scene's figures: loading "CrazyLevelScene" (target 40 ms) and one headless frame of
// the running mission (target 0.3 ms median), with the services the app creates; and the load of
// the adventure's story and trailer scenes beside it.

#include "platform/ads/HouseAdProvider.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"
#include "shell/GameManagerMaster.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace pw {
namespace {

namespace fs = std::filesystem;

/// The app's services around one World, a store in a scratch directory.
struct MissionRig {
    explicit MissionRig(int storedLevel) {
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        dir = fs::temp_directory_path() / fmt::format("pw-mission-bench-{}", getpid());
        fs::remove_all(dir);
        store = Store::open(dir);
        store->setInt("Level", storedLevel);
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
    ~MissionRig() {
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
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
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
BENCHMARK(BM_LoadCrazyLevelScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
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
