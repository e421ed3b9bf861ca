// `pellworth --headless --autoplay` from a fresh store to the end of the game, timed from outside:
// wall seconds of the whole run (target: at most 20 s) and the game seconds it played.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void BM_AutoplayWholeGame(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("pw-bench-autoplay-" + std::to_string(getpid()));
    double wall = 0, game = 0;
    int missions = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const std::string cmd = std::string(PELLWORTH_BINARY) + " --headless --autoplay --data-dir " + (dir / "data").string() +
                                " --events " + (dir / "events.jsonl").string() + " >/dev/null 2>&1";
        auto begin = std::chrono::steady_clock::now();
        int status = std::system(cmd.c_str());
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the autopilot did not finish the game");
            break;
        }
        std::ifstream in(dir / "events.jsonl");
        missions = 0;
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_discarded()) continue;
            game = e.value("t", game);
            if (e.value("type", "") == "autopilot" && e.value("stage", "") == "mission" && e.value("result", "") == "success")
                ++missions;
        }
        state.SetIterationTime(wall);
    }
    fs::remove_all(dir);
    state.counters["wall_s"] = wall;
    state.counters["game_s"] = game;
    state.counters["missions"] = missions;
    std::printf("autoplay: whole game in %.2f s wall, %.1f s of game time, %d missions (target <= 20 s wall)\n", wall, game,
                missions);
}
BENCHMARK(BM_AutoplayWholeGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
