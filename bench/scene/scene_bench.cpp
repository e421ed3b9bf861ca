// Scene benchmarks:
//   BM_LoadScene        a scene of 2,000 objects and 6,000 components: parse, check, unload the
//                       previous one, build (target: <= 30 ms)
//   BM_LoadPlainScene200k  a scene of its own of 200,000 plain objects (an id, a name, a position):
//                       parse, check, unload the previous copy, build; loading grows about
//                       linearly with the object count (target: <= 1.5 s)
//   BM_AppFirstFrame    `pellworth --headless --frames 1` on an empty scene, wall time from
//                       start to exit (target: <= 50 ms)
//   BM_AppFrames10000   `pellworth --headless --frames 10000` on an empty scene (target: <= 0.5 s)

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

extern char** environ;

namespace {

/// A scratch scenes directory with an empty scene and a big one.
struct BenchScenes {
    std::filesystem::path base;
    std::filesystem::path root;
    BenchScenes() {
        std::random_device rd;
        base = std::filesystem::temp_directory_path() / ("pw-scene-bench-" + std::to_string(rd()));
        root = base / "scenes";
        std::filesystem::create_directories(root / "templates");
        std::filesystem::create_directories(base / "data");
        std::ofstream(root / "build.json") << R"({"scenes": ["Empty", "Big", "Plain"]})";
        std::ofstream(root / "Empty.json") << R"({"objects": []})";
        // 2,000 objects in 200 groups of 10 (a root and 9 children), 3 components each.
        pw::Json objects = pw::Json::array();
        int n = 0;
        for (int g = 0; g < 200; ++g) {
            pw::Json group;
            pw::Json children = pw::Json::array();
            for (int c = 0; c < 10; ++c, ++n) {
                std::string id = fmt::format("o{}", n);
                pw::Json o = {{"id", id},
                              {"name", fmt::format("Object{}", n)},
                              {"position", {n * 0.5, 0, c}},
                              {"rotation", {0, c * 10, 0}},
                              {"components",
                               {{{"type", "DemoSpinner"}, {"fields", {{"degreesPerSecond", 10 + c}}}},
                                {{"type", "DemoCounter"}, {"fields", {{"count", n}, {"mode", "Down"}, {"label", id}}}},
                                {{"type", "BindingButton"},
                                 {"fields", {{"onClick", {{{"target", "#" + id + "/DemoCounter"}, {"call", "add"}, {"args", {1}}}}}}}}}}};
                if (c == 0)
                    group = o;
                else
                    children.push_back(o);
            }
            group["children"] = children;
            objects.push_back(group);
        }
        std::ofstream(root / "Big.json") << pw::Json{{"objects", objects}}.dump(1);
    }
    /// Writes scenes/Plain.json (200,000 root objects) the first time a benchmark needs it.
    void writePlain() {
        if (plainWritten) return;
        plainWritten = true;
        std::ofstream out(root / "Plain.json");
        out << "{\"objects\": [\n";
        for (int i = 0; i < 200000; ++i)
            out << fmt::format("{{\"id\": \"p{}\", \"name\": \"Plain{}\", \"position\": [{}, 0, {}]}}{}\n", i, i, i % 500,
                               i / 500, i + 1 < 200000 ? "," : "");
        out << "]}\n";
    }
    bool plainWritten = false;
    ~BenchScenes() {
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
};

BenchScenes& scenes() {
    static BenchScenes s;
    return s;
}

void BM_LoadScene(benchmark::State& state) {
    pw::Log::setEchoToStderr(false);
    pw::World world;
    pw::SceneManager manager(world, scenes().root);
    for (auto _ : state) {
        if (!manager.loadScene("Big")) state.SkipWithError("the big scene did not load");
    }
    state.counters["objects"] = double(world.objectCount());
    pw::Log::setEchoToStderr(true);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LoadPlainScene200k(benchmark::State& state) {
    scenes().writePlain();
    pw::Log::setEchoToStderr(false);
    pw::World world;
    pw::SceneManager manager(world, scenes().root);
    for (auto _ : state) {
        if (!manager.loadScene("Plain")) state.SkipWithError("the plain scene did not load");
    }
    state.counters["objects"] = double(world.objectCount());
    pw::Log::setEchoToStderr(true);
}
BENCHMARK(BM_LoadPlainScene200k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

/// Runs the app to its exit; returns false when it failed.
bool runApp(const std::string& frames) {
    std::string dataDir = (scenes().base / "data").string();
    std::string scenesDir = scenes().root.string();
    std::vector<std::string> args = {PELLWORTH_BINARY, "--headless", "--frames", frames, "--scene", "Empty",
                                     "--scenes-dir", scenesDir, "--data-dir", dataDir};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1 /* O_WRONLY */, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_AppFirstFrame(benchmark::State& state) {
    for (auto _ : state)
        if (!runApp("1")) state.SkipWithError("pellworth failed");
}
BENCHMARK(BM_AppFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_AppFrames10000(benchmark::State& state) {
    for (auto _ : state)
        if (!runApp("10000")) state.SkipWithError("pellworth failed");
}
BENCHMARK(BM_AppFrames10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
