// Frame cost and startup of the windowed renderer (SDL offscreen driver or Xvfb, Mesa llvmpipe):
//   - BM_CrowdFrame: 3,000 primitives + a full HUD at 1280 x 720, one World frame + present per
//     iteration; prints CPU time per frame (the main thread's: llvmpipe's vertex processing and
//     triangle setup run there, its rasteriser threads do not count), draw calls, primitives drawn
//     and cast into the shadow map, triangles, and the renderer's own wall time.
//   - BM_CrowdFrameMovingCamera: the same with the camera sliding sideways every frame, so the
//     shadow map (kept while nothing it shows changes) is drawn every frame too.
//   - BM_CrowdFrameMultisample: BM_CrowdFrame with 4x multisampling forced on (the renderer keeps
//     it off on a software driver: this is what it would cost there).
//   - BM_StartupToFirstFrame: window, context, renderer (shaders, meshes, font atlas), the demo
//     scene and the first presented frame.

#include "DemoScene.h"

#include "platform/core/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

pw::WindowSettings benchWindow(int samples = 1) {
    pw::WindowSettings s;
    s.renderer.samples = samples;
    s.renderer.multisampleInSoftware = samples > 1;
    s.width = 1280;
    s.height = 720;
    s.hidden = true;
    s.vsync = false;
    return s;
}

void useOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

void crowdFrames(benchmark::State& state, bool moveCamera, int samples = 1) {
    const int count = int(state.range(0));
    pw::World world;
    pw::Screen screen(world, 1280, 720);
    pw::Window window;
    if (!window.open(benchWindow(samples))) {
        state.SkipWithError("no window");
        return;
    }
    screen.setSize(window.width(), window.height());
    pw::DemoScene scene = pw::buildCrowdScene(world, count, window.width(), window.height());
    for (int i = 0; i < 5; ++i) { // warm up: shader variants, buffers
        world.frame(1.0f / 60.0f);
        window.present(world, &scene.ui);
    }
    double renderMs = 0;
    int maxDrawCalls = 0;
    const pw::Vec3 start = scene.camera->transform().position();
    int frame = 0;
    for (auto _ : state) {
        if (moveCamera) scene.camera->transform().setPosition(start + pw::Vec3(0.05f * float(frame++ % 40), 0, 0));
        world.frame(1.0f / 60.0f);
        window.present(world, &scene.ui);
        renderMs += window.stats().cpuMilliseconds;
        maxDrawCalls = std::max(maxDrawCalls, window.stats().drawCalls);
    }
    state.counters["draw_calls"] = maxDrawCalls;
    state.counters["instances"] = window.stats().instances;
    state.counters["shadow_casters"] = window.stats().shadowCasters;
    state.counters["triangles"] = window.stats().triangles;
    state.counters["render_ms"] = renderMs / double(state.iterations());
    state.counters["width"] = window.width();
    state.counters["height"] = window.height();
}
void BM_CrowdFrame(benchmark::State& state) { crowdFrames(state, false); }
void BM_CrowdFrameMovingCamera(benchmark::State& state) { crowdFrames(state, true); }
void BM_CrowdFrameMultisample(benchmark::State& state) { crowdFrames(state, false, 4); }
BENCHMARK(BM_CrowdFrame)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CrowdFrameMovingCamera)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CrowdFrameMultisample)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        pw::World world;
        pw::Screen screen(world, 1280, 720);
        auto window = std::make_unique<pw::Window>();
        if (!window->open(benchWindow())) {
            state.SkipWithError("no window");
            return;
        }
        pw::DemoScene scene = pw::buildDemoScene(world, window->width(), window->height());
        world.frame(1.0f / 60.0f);
        window->present(world, &scene.ui);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(ms / 1000.0);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutDisplay();
    pw::Log::setEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
