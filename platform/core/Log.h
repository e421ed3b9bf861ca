#pragma once
// The debug log: every module writes through here; sinks (stderr, the event stream) listen.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>

namespace pw {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view text)>;

class Log {
public:
    /// Adds a sink and returns its id for removeSink.
    static int addSink(LogSink sink);
    static void removeSink(int id);
    /// stderr echo is on by default; tests and quiet runs turn it off.
    static void setEchoToStderr(bool on);
    static void write(LogLevel level, std::string_view text);
};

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
