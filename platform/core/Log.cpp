/*
 * Holds one process-wide log state and passes each line first to stderr, then to the sinks in the
 * order they were added. The echo switch and level threshold act on the terminal copy alone.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace pw {
namespace {

struct Sinks {
    std::vector<std::pair<int, LogSink>> list;
    int nextId = 1;
    bool echo = true;
    LogLevel echoFrom = LogLevel::Info;
};

// The state is built on first call, so a static initialiser in another file can log or add a sink
// before main.
Sinks& sinks() {
    static Sinks s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    return "";
}

} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "info";
}

std::optional<LogLevel> parseLogLevel(std::string_view name) {
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == logLevelName(level)) return level;
    return std::nullopt;
}

// Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a newer
// sink.
int Log::addSink(LogSink sink) {
    auto& s = sinks();
    s.list.emplace_back(s.nextId, std::move(sink));
    return s.nextId++;
}

void Log::removeSink(int id) {
    auto& list = sinks().list;
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

void Log::setEchoToStderr(bool on) { sinks().echo = on; }
void Log::setStderrLevel(LogLevel level) { sinks().echoFrom = level; }
LogLevel Log::stderrLevel() { return sinks().echoFrom; }

void Log::write(LogLevel level, std::string_view text) {
    auto& s = sinks();
    // The explicit length is needed because a string_view need not end in a null character.
    if (s.echo && level >= s.echoFrom) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    // A sink may add or remove sinks while it runs; iterate over a copy.
    auto list = s.list;
    // A sink removed during this loop still gets the current line, and one added gets only later
    // lines.
    for (auto& [id, sink] : list) sink(level, text);
}

} // namespace pw
