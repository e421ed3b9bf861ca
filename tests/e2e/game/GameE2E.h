#pragma once
// Runs the built `pellworth` headless on the mission scene with a script, as a player would, and
// reads the JSON-lines events it writes. The store lives in a scratch data directory that a test
// may seed before the run (the progress a player would have from earlier missions).

#include "platform/core/Events.h"
#include "platform/store/Store.h"

#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pw::e2e {

namespace fs = std::filesystem;

struct Run {
    int exitCode = -1;
    std::vector<Json> events;

    /// Events of a type whose fields include `match` (a subset match, as the script's `until`).
    [[nodiscard]] std::vector<Json> find(const Json& match) const {
        std::vector<Json> out;
        for (const Json& e : events) {
            bool ok = true;
            for (auto& [k, v] : match.items())
                if (!e.contains(k) || e[k] != v) ok = false;
            if (ok) out.push_back(e);
        }
        return out;
    }
    /// Placements of the `ad` events of a call, in order (shown ones only for interstitials).
    [[nodiscard]] std::vector<int> ads(const std::string& call) const {
        std::vector<int> out;
        for (const Json& e : find({{"type", "ad"}, {"call", call}}))
            if (!e.contains("shown") || e["shown"] == true) out.push_back(e["placement"].get<int>());
        return out;
    }
    /// Values written to a store key, in order.
    [[nodiscard]] std::vector<Json> writes(const std::string& key) const {
        std::vector<Json> out;
        for (const Json& e : find({{"type", "store"}, {"key", key}})) out.push_back(e["value"]);
        return out;
    }
    /// The `value` events of an inspect, in order.
    [[nodiscard]] std::vector<Json> values(const std::string& of) const {
        std::vector<Json> out;
        for (const Json& e : find({{"type", "value"}, {"of", of}})) out.push_back(e["value"]);
        return out;
    }
    /// The first event matching, or null.
    [[nodiscard]] Json first(const Json& match) const {
        auto all = find(match);
        return all.empty() ? Json() : all.front();
    }
    [[nodiscard]] std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const Json& e : find({{"type", "error"}})) out.push_back(e["text"].get<std::string>());
        return out;
    }
};

class Game {
public:
    Game() {
        static int counter = 0;
        dir_ = fs::temp_directory_path() / fmt::format("pw-game-e2e-{}-{}", getpid(), counter++);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    ~Game() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    /// Writes progress into the store before the next run.
    void seed(const std::function<void(Store&)>& fill) {
        auto store = Store::open(dir_ / "data");
        fill(*store);
        store->commit();
    }
    /// Reads the store after a run.
    [[nodiscard]] int storedInt(const std::string& key) {
        auto store = Store::open(dir_ / "data");
        return store->getInt(key);
    }
    [[nodiscard]] bool storedKey(const std::string& key) {
        auto store = Store::open(dir_ / "data");
        return store->hasKey(key);
    }

    /// Runs a script file from tests/e2e/game/scripts.
    Run play(const std::string& scriptName, const std::string& scene = "CrazyLevelScene") {
        return runScript(fs::path(PELLWORTH_E2E_SCRIPTS) / scriptName, scene);
    }
    /// Runs script lines given inline.
    Run playLines(const std::vector<std::string>& lines, const std::string& scene = "CrazyLevelScene") {
        fs::path script = dir_ / fmt::format("script{}.jsonl", runs_);
        std::ofstream out(script);
        for (auto& l : lines) out << l << "\n";
        out.close();
        return runScript(script, scene);
    }

private:
    Run runScript(const fs::path& script, const std::string& scene) {
        fs::path events = dir_ / fmt::format("events{}.jsonl", runs_++);
        std::string cmd = fmt::format("'{}' --headless --scene '{}' --data-dir '{}' --script '{}' --events '{}' --frames 20000 2>'{}'",
                                      PELLWORTH_BINARY, scene, (dir_ / "data").string(), script.string(), events.string(),
                                      (dir_ / "stderr.txt").string());
        Run run;
        int status = std::system(cmd.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(events);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) run.events.push_back(Json::parse(line, nullptr, false));
        return run;
    }

    fs::path dir_;
    int runs_ = 0;
};

} // namespace pw::e2e
