#pragma once
// Helpers shared by the store tests: a scratch data directory and a capture of log lines.

#include "platform/core/Log.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace pw::test {

namespace fs = std::filesystem;

/// A fresh directory under the system temp folder, removed (permissions restored) at the end.
class ScratchDir {
public:
    ScratchDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() / fmt::format("pw-store-test-{}-{}", getpid(), counter++);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

/// Collects every log line written while it lives; stderr echo is off meanwhile.
class LogCapture {
public:
    LogCapture() : sink_([this](LogLevel level, std::string_view text) { lines.push_back({level, std::string(text)}); }) {
        Log::setEchoToStderr(false);
    }
    ~LogCapture() { Log::setEchoToStderr(true); }

    struct Line {
        LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

    /// Whether a line of that level contains every one of `parts`.
    bool has(LogLevel level, std::initializer_list<std::string_view> parts) const {
        for (auto& line : lines) {
            if (line.level != level) continue;
            bool all = true;
            for (auto part : parts) all = all && line.text.find(part) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string all() const {
        std::string out;
        for (auto& line : lines) out += line.text + "\n";
        return out;
    }

private:
    ScopedLogSink sink_;
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

/// Whether `name` is progress.db.damaged-YYYYMMDD-HHMMSS, perhaps with a "-N" after it.
inline bool isDamagedName(std::string_view name) {
    constexpr std::string_view prefix = "progress.db.damaged-";
    constexpr std::string_view stamp = "dddddddd-dddddd";
    if (name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    if (name.size() < stamp.size()) return false;
    for (std::size_t i = 0; i < stamp.size(); ++i)
        if (stamp[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != stamp[i]) return false;
    name.remove_prefix(stamp.size());
    if (name.empty()) return true;
    return name.size() > 1 && name[0] == '-' &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

/// The damaged files kept aside in `dir` (the database files, not their -wal/-shm).
inline std::vector<fs::path> damagedFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& entry : fs::directory_iterator(dir))
        if (isDamagedName(entry.path().filename().string())) out.push_back(entry.path());
    return out;
}

/// Permission bits do not stop root; the cases that rely on them are left out then.
inline bool permissionsBite() { return geteuid() != 0; }

} // namespace pw::test
