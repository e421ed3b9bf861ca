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
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    }
    return "";
}

} // namespace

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

void Log::write(LogLevel level, std::string_view text) {
    auto& s = sinks();
    if (s.echo) std::fprintf(stderr, "%s%.*s\n", prefix(level), int(text.size()), text.data());
    // A sink may add or remove sinks while it runs; iterate over a copy.
    auto list = s.list;
    for (auto& [id, sink] : list) sink(level, text);
}

} // namespace pw
