// Loading the story scene and the trailer (target 40 ms each), with the services their
// components reach (the store for the story's level, the UI, animation, the characters' movers) and
// the navigation bake that the app runs on every load.

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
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

struct StoryRig {
    StoryRig() {
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        dir = fs::temp_directory_path() / fmt::format("pw-story-bench-{}", getpid());
        fs::remove_all(dir);
        store = Store::open(dir);
        world.services().provide(store.get());
        input = std::make_unique<Input>(world);
        ui = std::make_unique<Ui>(world);
        AnimationSettings n;
        n.directory = PELLWORTH_SOURCE_DIR "/assets/anim";
        animation = std::make_unique<AnimationSystem>(world, n);
        physics = std::make_unique<PhysicsWorld>(world);
        nav = std::make_unique<NavMesh>(world, NavSettings{}); // the app bakes every scene it loads
        scenes = std::make_unique<SceneManager>(world, PELLWORTH_SOURCE_DIR "/scenes");
    }
    ~StoryRig() {
        scenes.reset();
        world.clear();
        nav.reset();
        physics.reset();
        animation.reset();
        ui.reset();
        input.reset();
        store.reset();
        fs::remove_all(dir);
    }

    fs::path dir;
    World world;
    std::unique_ptr<Store> store;
    std::unique_ptr<Input> input;
    std::unique_ptr<Ui> ui;
    std::unique_ptr<AnimationSystem> animation;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<NavMesh> nav;
    std::unique_ptr<SceneManager> scenes;
};

void loadScene(benchmark::State& state, const char* name) {
    StoryRig rig;
    for (auto _ : state) {
        if (!rig.scenes->loadScene(name)) state.SkipWithError(fmt::format("{} does not load", name).c_str());
        benchmark::DoNotOptimize(rig.world.objectCount());
    }
    state.counters["objects"] = double(rig.world.objectCount());
}
BENCHMARK_CAPTURE(loadScene, story, "story")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(loadScene, Storyboard, "Storyboard")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace pw

BENCHMARK_MAIN();
