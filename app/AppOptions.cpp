/*
 * Turns the command line into an AppOptions and decides whether the app may go on. The parser is
 * bound to the fields of the caller's struct, while the seed and the log level pass through local
 * strings and are converted once parsing has succeeded. Checks that span several options or look
 * at the file system come last. The first one that fails writes its message and returns the usage
 * code; an empty result means the run can start.
 */
#include "app/AppOptions.h"

#include "app/Autopilot.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <ostream>

#ifndef PELLWORTH_VERSION
// Must be a string literal: the --version text is built by joining adjacent literals.
#define PELLWORTH_VERSION "0.0.0"
#endif

namespace pw {

std::optional<int> parseOptions(int argc, const char* const* argv, AppOptions& out, std::ostream& stdOut,
                                std::ostream& stdErr) {
    CLI::App app{"Pellworth: a family-life game. Without --headless it opens a 1280x720 window.", "pellworth"};
    app.footer("Exit codes: 0 done; 1 a scene problem; 2 a bad option; 3 a script line or an autoplay stage failed; "
               "4 the progress could not be saved (the store cannot be opened, or changes were still unsaved at quit)");
    app.set_version_flag("--version", "pellworth " PELLWORTH_VERSION);
    app.add_flag("--headless", out.headless, "No window: fixed frame time (1/60 s), as fast as possible");
    app.add_option("--scene", out.scene, "Start in this scene (name or build index) instead of build index 0");
    app.add_option("--data-dir", out.dataDir, "Where the store lives (default $XDG_DATA_HOME/pellworth)");
    app.add_option("--scenes-dir", out.scenesDir, "Where the scene files are (default: the game's scenes/)");
    // The lower bound of 0 keeps the default -1, which means no limit, from being typed in; 0
    // itself is valid and ends the run before its first frame.
    app.add_option("--frames", out.frames, "Stop after N frames")->check(CLI::Range(0LL, 1LL << 62));
    // Kept as text so that the digits are checked before conversion, and so that empty can mean
    // "not given", which leaves the default seed.
    std::string seed;
    app.add_option("--seed", seed, "Seed of the game's random numbers (default 1)")
        ->check(CLI::Validator(
            [](std::string& v) {
                // Nineteen digits at most: 9999999999999999999 still fits in 64 bits, so the later
                // std::stoull cannot overflow. A 20-digit number is refused even if it would fit.
                // An empty result tells CLI11 that the value is valid.
                bool digits = !v.empty() && v.size() <= 19 && v.find_first_not_of("0123456789") == std::string::npos;
                return digits ? std::string{} : "expected a whole number from 0, got " + v;
            },
            "UINT"));
    app.add_option("--script", out.script,
                   "Scripted input, JSON lines; the run ends when the script does (exit 3 when a line fails)");
    app.add_option("--events", out.events, "Write events as JSON lines to FILE, or - for stdout");
    app.add_flag("--check-scenes", out.checkScenes,
                 "Load every scene of the build list and every template, list every problem (exit 1 if any)");
    app.add_flag("--autoplay", out.autoplay, "A bot plays the whole game from the first screen through the same input a player uses (exit 3 when a stage cannot be done)");
    app.add_option("--autoplay-hands-off", out.autoplayHandsOff, "With --autoplay: the adventure stage in which the bot gives no input, to see how a stalled stage is reported");
    app.add_option("--screenshot", out.screenshot, "Save the last frame as a PNG (headless: drawn offscreen)");
    std::string logLevel;
    auto* levelOption = app.add_option("--log-level", logLevel,
                                       "Lowest level of log lines on stderr: debug, info (default), warning or error; "
                                       "--events keeps every line")
                            ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
    bool verbose = false;
    app.add_flag("-v,--verbose", verbose, "Show the game's debug lines on stderr too (--log-level debug)")->excludes(levelOption);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version through this exception too, with code 0. Its various
        // error codes all become kExitUsage.
        int code = app.exit(e, stdOut, stdErr);
        return code == 0 ? kExitOk : kExitUsage;
    }
    if (verbose) out.logLevel = LogLevel::Debug;
    // The dereference relies on the IsMember check above: each name listed there must be one that
    // parseLogLevel knows.
    if (!logLevel.empty()) out.logLevel = *parseLogLevel(logLevel);
    if (!seed.empty()) out.seed = std::stoull(seed);
    if (out.autoplay && !out.script.empty()) {
        stdErr << "pellworth: --autoplay and --script both drive the input; use one of them\n";
        return kExitUsage;
    }
    if (!out.autoplayHandsOff.empty()) {
        auto names = Autopilot::adventureStages();
        // A valid stage name is still refused without --autoplay, since no bot would be there to
        // hold back.
        if (!out.autoplay || std::find(names.begin(), names.end(), out.autoplayHandsOff) == names.end()) {
            stdErr << fmt::format("pellworth: --autoplay-hands-off: '{}' is not a stage of the adventure (with --autoplay: {})\n",
                                  out.autoplayHandsOff, fmt::join(names, ", "));
            return kExitUsage;
        }
    }
    // A directory opens as a stream that reads nothing: it would run as an empty script.
    std::error_code ec;
    // With the error code overload a missing path gives false instead of throwing, so it passes
    // here and is left to the reading of the script.
    if (!out.script.empty() && std::filesystem::is_directory(out.script, ec)) {
        stdErr << "pellworth: --script " << out.script << ": is a directory, not a script file\n";
        return kExitUsage;
    }
    if (!out.scenesDir.empty() && !std::filesystem::is_directory(out.scenesDir, ec)) {
        stdErr << "pellworth: --scenes-dir " << out.scenesDir << ": no such directory\n";
        return kExitUsage;
    }
    return std::nullopt;
}

} // namespace pw
