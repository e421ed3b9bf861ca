#pragma once
// The log: every module writes through here at a level; sinks (stderr, the event stream) listen.
// Debug is the game's own progress chatter (what a character or a mission is doing); info is
// what a player or a maintainer wants on a terminal; warnings and errors are problems in data or
// in the run. stderr shows info and above unless told otherwise; sinks get every line.

#include <fmt/format.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pw {

enum class LogLevel { Debug, Info, Warning, Error };

/// "debug", "info", "warning", "error".
[[nodiscard]] const char* logLevelName(LogLevel level);
/// The level of that name (as logLevelName writes it), or nothing.
[[nodiscard]] std::optional<LogLevel> parseLogLevel(std::string_view name);

using LogSink = std::function<void(LogLevel, std::string_view text)>;

class Log {
public:
    /// Adds a sink and returns its id for removeSink. A sink gets every line, whatever its level.
    static int addSink(LogSink sink);
    static void removeSink(int id);
    /// stderr echo is on by default; tests and quiet runs turn it off.
    static void setEchoToStderr(bool on);
    /// The lowest level echoed to stderr (default Info).
    static void setStderrLevel(LogLevel level);
    [[nodiscard]] static LogLevel stderrLevel();
    static void write(LogLevel level, std::string_view text);
};

template <class... A>
void logDebug(fmt::format_string<A...> f, A&&... args) {
    Log::write(LogLevel::Debug, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void logInfo(fmt::format_string<A...> f, A&&... args) {
    Log::write(LogLevel::Info, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void logWarning(fmt::format_string<A...> f, A&&... args) {
    Log::write(LogLevel::Warning, fmt::format(f, std::forward<A>(args)...));
}
template <class... A>
void logError(fmt::format_string<A...> f, A&&... args) {
    Log::write(LogLevel::Error, fmt::format(f, std::forward<A>(args)...));
}

/// Keeps a sink attached for the lifetime of the guard.
class ScopedLogSink {
public:
    explicit ScopedLogSink(LogSink sink) : id_(Log::addSink(std::move(sink))) {}
    ~ScopedLogSink() { Log::removeSink(id_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    int id_;
};

} // namespace pw
