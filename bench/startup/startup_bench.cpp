// Cold start of `pellworth` to the main menu's first frame, as a player starts it: a fresh process
// that opens the store, loads the main menu (build index 0), runs one frame and quits. The figure
// is the whole process, so it also holds the teardown; windowed runs use SDL's offscreen driver
// (or the X server in DISPLAY, e.g. under xvfb-run).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

double runSeconds(const std::string& args) {
    auto dir = std::filesystem::temp_directory_path() / "pw-startup-bench";
    std::string cmd = std::string(PELLWORTH_BINARY) + " --frames 1 --data-dir " + dir.string() + " " + args + " >/dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    auto t1 = std::chrono::steady_clock::now();
    if (status != 0) return -1;
    return std::chrono::duration<double>(t1 - t0).count();
}

void startup(benchmark::State& state, const char* args) {
    runSeconds(args); // the first start creates the store
    for (auto _ : state) {
        double s = runSeconds(args);
        if (s < 0) {
            state.SkipWithError("pellworth failed to start");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_ColdStartMainMenuHeadless(benchmark::State& state) { startup(state, "--headless"); }
BENCHMARK(BM_ColdStartMainMenuHeadless)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ColdStartMainMenuWindowed(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    startup(state, "");
}
BENCHMARK(BM_ColdStartMainMenuWindowed)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
