// `pellworth --headless --autoplay` from a fresh store to the end of the game, timed from outside:
// wall seconds of the whole run (target: at most 20 s) and the game seconds it played, and the
// same two figures for the family part alone (the five missions), taken when its line comes out.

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
    double wall = 0, game = 0, familyWall = 0, familyGame = 0;
    int missions = 0, stages = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        const std::string cmd = std::string(PELLWORTH_BINARY) + " --headless --autoplay --data-dir " + (dir / "data").string() +
                                " --events " + (dir / "events.jsonl").string() + " 2>/dev/null";
        auto begin = std::chrono::steady_clock::now();
        FILE* out = popen(cmd.c_str(), "r");
        if (!out) {
            state.SkipWithError("cannot start pellworth");
            break;
        }
        // The family part ends with its own line; the clock is read as it arrives.
        char line[1024];
        familyWall = 0;
        while (std::fgets(line, sizeof line, out))
            if (familyWall == 0 && std::string(line).find("the family missions are finished") != std::string::npos)
                familyWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        int status = pclose(out);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the autopilot did not finish the game");
            break;
        }
        std::ifstream in(dir / "events.jsonl");
        missions = stages = 0;
        for (std::string text; std::getline(in, text);) {
            auto e = nlohmann::json::parse(text, nullptr, false);
            if (e.is_discarded()) continue;
            game = e.value("t", game);
            if (e.value("type", "") != "autopilot" || e.value("result", "") != "success") continue;
            const std::string stage = e.value("stage", "");
            if (stage == "mission") ++missions;
            else if (stage == "family") familyGame = e.value("t", 0.0);
            else if (stage != "search" && stage != "done") ++stages;
        }
        state.SetIterationTime(wall);
    }
    fs::remove_all(dir);
    state.counters["wall_s"] = wall;
    state.counters["game_s"] = game;
    state.counters["family_wall_s"] = familyWall;
    state.counters["family_game_s"] = familyGame;
    state.counters["missions"] = missions;
    state.counters["stages"] = stages;
    std::printf("autoplay: family part in %.2f s wall, %.1f s of game time, %d missions\n", familyWall, familyGame, missions);
    std::printf("autoplay: whole game in %.2f s wall, %.1f s of game time, %d missions and %d adventure stages (target <= 20 s wall)\n",
                wall, game, missions, stages);
}
BENCHMARK(BM_AutoplayWholeGame)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
