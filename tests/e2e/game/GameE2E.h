#pragma once
// Runs the built `pellworth` headless on the mission scene with a script, as a player would, and
// reads the JSON-lines events it writes. The store lives in a scratch data directory that a test
// may seed before the run (the progress a player would have from earlier missions).

#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <functional>
#include <string>
#include <vector>

namespace pw::e2e {

/// Placements of the `ad` events of a call, in order (shown ones only for interstitials).
[[nodiscard]] inline std::vector<int> ads(const RunResult& run, const std::string& call) {
    std::vector<int> out;
    for (const Json& e : run.eventsMatching({{"type", "ad"}, {"call", call}}))
        if (!e.contains("shown") || e["shown"] == true) out.push_back(e["placement"].get<int>());
    return out;
}

class Game {
public:
    Game() = default;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    /// Writes progress into the store before the next run.
    void seed(const std::function<void(Store&)>& fill) {
        auto store = Store::open(dir_.data());
        fill(*store);
        store->commit();
    }
    /// Reads the store after a run.
    [[nodiscard]] int storedInt(const std::string& key) {
        auto store = Store::open(dir_.data());
        return store->getInt(key);
    }
    [[nodiscard]] bool storedKey(const std::string& key) {
        auto store = Store::open(dir_.data());
        return store->hasKey(key);
    }

    /// Runs a script file from this program's scripts folder.
    RunResult play(const std::string& scriptName, const std::string& scene = "CrazyLevelScene") {
        return runScript(fs::path(PELLWORTH_E2E_SCRIPTS) / scriptName, scene);
    }
    /// Runs script lines given inline.
    RunResult playLines(const std::vector<std::string>& lines, const std::string& scene = "CrazyLevelScene") {
        fs::path script = dir_.next("script", ".jsonl");
        std::ofstream out(script);
        for (auto& l : lines) out << l << "\n";
        out.close();
        return runScript(script, scene);
    }

private:
    RunResult runScript(const fs::path& script, const std::string& scene) {
        return runPellworth(PELLWORTH_BINARY, "--headless --scene '" + scene + "' --script '" + script.string() + "' --frames 20000", dir_,
                            {.eventsToFile = true});
    }

    ScratchDir dir_{"game"};
};

} // namespace pw::e2e
