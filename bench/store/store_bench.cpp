// Store costs the frame loop pays: a cached read (budget 100 ns) and the end-of-frame commit of a
// frame with 100 writes (budget 2 ms). The raw SQLite cases show what the sync level costs on this
// disk (sync:1 NORMAL, sync:2 FULL), the figures behind the choice of synchronous=NORMAL in
// Store.cpp; run it once more while the disk is busy (a build) to see FULL's fsync wait grow.
//
// The files go in the current directory (the build folder, on the same disk as a player's home),
// not in /tmp, which may be memory and would hide the cost of the disk.

#include "platform/store/Store.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path benchDir(const char* name) {
    fs::path dir = fs::current_path() / fmt::format("store_bench.tmp-{}", getpid()) / name;
    fs::remove_all(dir);
    return dir;
}

std::unique_ptr<pw::Store> openFilled(const fs::path& dir) {
    auto store = pw::Store::open(dir);
    if (!store) return nullptr;
    // A plausible save: a few hundred keys of each type.
    for (int i = 0; i < 300; ++i) {
        store->setInt(fmt::format("Level{}", i), i);
        store->setFloat(fmt::format("Best{}", i), float(i) * 0.5f);
        store->setString(fmt::format("Name{}", i), fmt::format("player name {}", i));
    }
    store->setInt("TotalScore", 12345);
    store->setString("Tutorial", "done");
    (void)store->commit();
    return store;
}

void BM_CachedGetInt(benchmark::State& state) {
    auto store = openFilled(benchDir("get_int"));
    if (!store) return state.SkipWithError("cannot open the store");
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("TotalScore"));
}
BENCHMARK(BM_CachedGetInt);

void BM_CachedGetMissing(benchmark::State& state) {
    auto store = openFilled(benchDir("get_missing"));
    if (!store) return state.SkipWithError("cannot open the store");
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("NoSuchKeyInTheStore", 7));
}
BENCHMARK(BM_CachedGetMissing);

void BM_CachedGetString(benchmark::State& state) {
    auto store = openFilled(benchDir("get_string"));
    if (!store) return state.SkipWithError("cannot open the store");
    for (auto _ : state) benchmark::DoNotOptimize(store->getString("Tutorial"));
}
BENCHMARK(BM_CachedGetString);

// One frame: state.range(0) sets, then the commit the frame loop makes. Wall time, since most of
// a commit is waiting on the file system. The counters give the tail a player would feel as a
// hitch: the 99th percentile and the slowest frame, in microseconds.
void BM_FrameCommit(benchmark::State& state) {
    auto store = openFilled(benchDir("frame_commit"));
    if (!store) return state.SkipWithError("cannot open the store");
    const int writes = int(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < writes; ++i) keys.push_back(fmt::format("k{}", i));
    std::vector<double> micros;
    int frame = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ++frame;
        for (int i = 0; i < writes; ++i) store->setInt(keys[i], frame + i);
        if (!store->commit()) state.SkipWithError("commit failed");
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p99_us"] = micros[micros.size() * 99 / 100];
        state.counters["max_us"] = micros.back();
    }
}
BENCHMARK(BM_FrameCommit)->Arg(1)->Arg(100)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same 100-row transaction on bare SQLite with WAL, at each sync level (0 OFF, 1 NORMAL, 2 FULL).
void BM_RawCommit100(benchmark::State& state) {
    fs::path dir = benchDir(fmt::format("raw_sync{}", state.range(0)).c_str());
    fs::create_directories(dir);
    sqlite3* db = nullptr;
    sqlite3_open((dir / "raw.db").c_str(), &db);
    std::string pragmas = fmt::format(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous={}; CREATE TABLE kv(key TEXT PRIMARY KEY, "
        "type INTEGER, ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID;",
        state.range(0));
    sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv VALUES(?1, 0, ?2, NULL, NULL)", -1, &put, nullptr);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < 100; ++i) {
            std::string key = fmt::format("k{}", i);
            sqlite3_bind_text(put, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(put, 2, frame + i);
            sqlite3_step(put);
            sqlite3_reset(put);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit failed");
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
}
BENCHMARK(BM_RawCommit100)->ArgName("sync")->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Cleans up the files after every case has run.
struct Cleanup {
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(fs::current_path() / fmt::format("store_bench.tmp-{}", getpid()), ec);
    }
} cleanup;

} // namespace
