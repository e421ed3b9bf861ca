#pragma once
// Runs the built `pellworth` as a player's machine would start it, in a scratch directory of its
// own (the store under data/), and reads back its exit code, its stdout and stderr and the
// JSON-lines events it wrote. Shared by the end-to-end test programs under tests/e2e.

#include "platform/core/Events.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pw::e2e {

namespace fs = std::filesystem;

/// One finished run of the app.
struct RunResult {
    int exitCode = -1;        ///< the process's exit status; 128 + the signal if it was killed
    std::string out;          ///< everything it printed on stdout
    std::string err;          ///< everything it printed on stderr
    std::vector<Json> events; ///< one per non-empty events line (a line that is not JSON stays a discarded value)

    /// Events of one type, in order.
    [[nodiscard]] std::vector<Json> eventsOf(const std::string& type) const {
        std::vector<Json> list;
        for (const Json& e : events)
            if (e.value("type", "") == type) list.push_back(e);
        return list;
    }
    /// Events whose fields include all of `match` (a subset match, as the script's `until`).
    [[nodiscard]] std::vector<Json> eventsMatching(const Json& match) const {
        std::vector<Json> list;
        for (const Json& e : events) {
            bool ok = true;
            for (auto& [k, v] : match.items())
                if (!e.contains(k) || e[k] != v) ok = false;
            if (ok) list.push_back(e);
        }
        return list;
    }
    /// The first event matching, or null.
    [[nodiscard]] Json first(const Json& match) const {
        auto all = eventsMatching(match);
        return all.empty() ? Json() : all.front();
    }
    /// Values written to a store key (`store` events), in order.
    [[nodiscard]] std::vector<Json> writes(const std::string& key) const {
        std::vector<Json> list;
        for (const Json& e : eventsMatching({{"type", "store"}, {"key", key}})) list.push_back(e["value"]);
        return list;
    }
    /// The names of the scenes loaded, in order.
    [[nodiscard]] std::vector<std::string> sceneNames() const {
        std::vector<std::string> list;
        for (const Json& e : eventsOf("scene")) list.push_back(e["name"].get<std::string>());
        return list;
    }
    /// Placements of every `ad` event of a call, in order (shown or not).
    [[nodiscard]] std::vector<int> adPlacements(const std::string& call) const {
        std::vector<int> list;
        for (const Json& e : eventsMatching({{"type", "ad"}, {"call", call}})) list.push_back(e.value("placement", -1));
        return list;
    }
    /// The `value` events of an inspect, in order.
    [[nodiscard]] std::vector<Json> values(const std::string& of) const {
        std::vector<Json> list;
        for (const Json& e : eventsMatching({{"type", "value"}, {"of", of}})) list.push_back(e["value"]);
        return list;
    }
    /// The texts of the `error` events, in order.
    [[nodiscard]] std::vector<std::string> errors() const {
        std::vector<std::string> list;
        for (const Json& e : eventsMatching({{"type", "error"}})) list.push_back(e["text"].get<std::string>());
        return list;
    }
};

/// A fresh directory under the system's temp directory, with an empty data/ for the store;
/// removed with everything in it when the object goes.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& tag) {
        static std::atomic<int> counter = 0;
        path_ = fs::temp_directory_path() /
                ("pw-e2e-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(data());
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const fs::path& path() const { return path_; }
    /// The store directory the runs get as --data-dir.
    [[nodiscard]] fs::path data() const { return path_ / "data"; }
    /// Writes a file (relative to the directory, parents created) and returns its path.
    fs::path write(const std::string& name, const std::string& text) const {
        fs::path file = path_ / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file;
    }
    /// A new file name for one run's output: `<stem><n><ext>`, n counting up.
    [[nodiscard]] fs::path next(const std::string& stem, const std::string& ext) { return path_ / (stem + std::to_string(files_++) + ext); }

private:
    fs::path path_;
    int files_ = 0;
};

struct RunOptions {
    bool eventsToFile = false; ///< pass --events <file> and read the events there; otherwise they are stdout's lines
    int timeoutSeconds = 0;    ///< kill the run after this long (0: no limit)
};

[[nodiscard]] inline std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs `binary --data-dir <scratch>/data <args>` with stdout and stderr caught in the scratch
/// directory. `args` go to the shell as written.
inline RunResult runPellworth(const std::string& binary, const std::string& args, ScratchDir& scratch,
                              const RunOptions& options = {}) {
    const fs::path out = scratch.next("stdout", ".txt"), err = scratch.next("stderr", ".txt");
    std::string cmd = options.timeoutSeconds > 0 ? "timeout " + std::to_string(options.timeoutSeconds) + " " : "";
    cmd += "'" + binary + "' --data-dir '" + scratch.data().string() + "' " + args;
    fs::path events;
    if (options.eventsToFile) {
        events = scratch.next("events", ".jsonl");
        cmd += " --events '" + events.string() + "'";
    }
    cmd += " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = readFile(out);
    r.err = readFile(err);
    std::istringstream lines(options.eventsToFile ? readFile(events) : r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) r.events.push_back(Json::parse(line, nullptr, false));
    return r;
}

/// A scenes directory holding one fixture scene (from `fixtures`, as `<scene>.json`) as the whole
/// build list, with the game's own templates, tags and assets: small grounds played from the
/// command line with scripts.
class FixtureScenes {
public:
    FixtureScenes(const fs::path& fixtures, const std::string& scene) : dir_(scene) {
        const fs::path source = PELLWORTH_SOURCE_DIR;
        fs::create_directories(scenes());
        fs::create_directory_symlink(source / "scenes" / "templates", scenes() / "templates");
        fs::create_directory_symlink(source / "assets", dir_.path() / "assets");
        fs::copy_file(fixtures / (scene + ".json"), scenes() / (scene + ".json"));
        Json build = Json::parse(readFile(source / "scenes" / "build.json"));
        build["scenes"] = Json::array({scene});
        dir_.write("scenes/build.json", build.dump());
    }
    [[nodiscard]] fs::path scenes() const { return dir_.path() / "scenes"; }
    /// A headless run of `binary` on these scenes with `args` added, events read from a file.
    RunResult play(const std::string& binary, const std::string& args) {
        return runPellworth(binary, "--headless --scenes-dir '" + scenes().string() + "' " + args, dir_, {.eventsToFile = true});
    }

private:
    ScratchDir dir_;
};

} // namespace pw::e2e
