// One drawn frame of the mission scene beside the town, in a hidden 1280 x 720 window on the
// software GL driver (SDL offscreen or Xvfb, Mesa llvmpipe): the World's frame and the present.
// CPU time is the main thread's (llvmpipe's vertex work and triangle setup run there, its
// rasteriser threads do not count); target for the town: <= 8 ms. Counters: the renderer's own
// share (render_ms), draw calls, primitives drawn and cast into the shadow map. A fixed count of
// frames: on a busy machine the wall time per frame is mostly waiting for the rasteriser threads.
//   scene "CrazyLevelScene" (mission 1 under way), "MainScene" by day and by night;
//   idle: nobody moves (the shadow map is kept); turning: the player turns on the spot, so the
//   follow camera swings round every frame and the shadow map is drawn again each frame.

#include "app/rig/SceneRig.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "shell/GameManagerMaster.h"
#include "story/DayNight.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace pw {
namespace {

enum class Motion { Idle, Turning };

void drawnFrames(benchmark::State& state, const std::string& scene, bool night, Motion motion) {
    SceneRig rig("scene-draw");
    Screen screen(rig.world, 1280, 720);
    Window window;
    WindowSettings settings;
    settings.width = 1280;
    settings.height = 720;
    settings.hidden = true;
    settings.vsync = false;
    if (!window.open(settings)) {
        state.SkipWithError("no window");
        return;
    }
    screen.setSize(window.width(), window.height());
    rig.ui->setScreenSize(window.width(), window.height());
    if (!rig.scenes->loadScene(scene)) {
        state.SkipWithError((scene + " does not load").c_str());
        return;
    }
    auto frame = [&] {
        rig.world.frame(1.0f / 60);
        window.present(rig.world);
    };
    for (int i = 0; i < 125; ++i) frame(); // the follow camera settles; the mission's start popup comes up
    if (auto* flow = rig.world.findObjectOfType<Utiltiy::GameManagerMaster>()) flow->startok();
    if (night) {
        auto* cycle = rig.world.findObjectOfType<DayNight>();
        if (!cycle) {
            state.SkipWithError((scene + " has no DayNight").c_str());
            return;
        }
        cycle->startNight();
    }
    if (motion == Motion::Turning) rig.input->queueKey(Key::D, true);
    for (int i = 0; i < 10; ++i) frame();
    double renderMs = 0;
    int drawCalls = 0;
    for (auto _ : state) {
        frame();
        renderMs += window.stats().cpuMilliseconds;
        drawCalls = std::max(drawCalls, window.stats().drawCalls);
    }
    state.counters["render_ms"] = renderMs / double(state.iterations());
    state.counters["draw_calls"] = drawCalls;
    state.counters["instances"] = window.stats().instances;
    state.counters["shadow_casters"] = window.stats().shadowCasters;
    state.counters["objects"] = double(rig.world.objectCount());
}

void BM_MissionIdle(benchmark::State& s) { drawnFrames(s, "CrazyLevelScene", false, Motion::Idle); }
void BM_MissionTurning(benchmark::State& s) { drawnFrames(s, "CrazyLevelScene", false, Motion::Turning); }
void BM_TownDayIdle(benchmark::State& s) { drawnFrames(s, "MainScene", false, Motion::Idle); }
void BM_TownDayTurning(benchmark::State& s) { drawnFrames(s, "MainScene", false, Motion::Turning); }
void BM_TownNightIdle(benchmark::State& s) { drawnFrames(s, "MainScene", true, Motion::Idle); }
void BM_TownNightTurning(benchmark::State& s) { drawnFrames(s, "MainScene", true, Motion::Turning); }
BENCHMARK(BM_MissionIdle)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_MissionTurning)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_TownDayIdle)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_TownDayTurning)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_TownNightIdle)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_TownNightTurning)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace
} // namespace pw

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
