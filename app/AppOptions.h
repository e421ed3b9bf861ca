#pragma once
// The command line of `pellworth` (ARCHITECTURE.md, "The command line").

#include "platform/core/Log.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace pw {

struct AppOptions {
    bool headless = false;
    std::string scene;          ///< name or build index; empty: build index 0
    std::string dataDir;        ///< empty: Store::defaultDirectory()
    std::string scenesDir;      ///< empty: found next to the executable or in the source tree
    long long frames = -1;      ///< stop after this many frames; -1: no limit
    std::uint64_t seed = 1;
    std::string script;
    std::string events;         ///< file, or "-" for stdout; empty: none
    bool checkScenes = false;
    bool autoplay = false;
    std::string autoplayHandsOff; ///< --autoplay-hands-off: a stage the bot leaves alone
    std::string screenshot;
    LogLevel logLevel = LogLevel::Info; ///< the lowest level shown on stderr (the events file has every line)
};

/// Exit codes of the app (listed in --help and the README). kExitUsage also ends a run whose
/// events cannot be written (the file cannot be opened, or a write fails, as on a full disk).
/// kExitStore: the progress store could not be opened, or changes were still unsaved at quit; it
/// wins over the other codes.
enum ExitCode : int { kExitOk = 0, kExitSceneProblem = 1, kExitUsage = 2, kExitScript = 3, kExitStore = 4 };

/// Parses argv into `out`. Returns an exit code when the app should stop at once (--help and
/// --version: 0; a bad option or value: 2, with the message written to `err`).
[[nodiscard]] std::optional<int> parseOptions(int argc, const char* const* argv, AppOptions& out, std::ostream& stdOut,
                                              std::ostream& stdErr);

} // namespace pw
