#include "platform/core/JsonInput.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pw {

std::optional<std::size_t> findTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth) return i;
            break;
        case ']':
        case '}':
            // More closers than openers is malformed; the parser reports it where it is.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

std::optional<Json> parseJson(std::string_view text, JsonProblem& problem) {
    if (auto at = findTooDeep(text)) {
        problem = {at, fmt::format("lists and records nested deeper than {} levels", kMaxJsonDepth)};
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 2: <reason>"
        std::string what = e.what();
        auto colon = what.find(": ", what.find("column"));
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        problem = {e.byte > 0 ? e.byte - 1 : 0, "malformed JSON: " + reason};
    } catch (const Json::exception& e) {
        // A number too large for any type, for instance; nlohmann gives no position for these.
        std::string what = e.what();
        auto bracket = what.find("] ");
        problem = {std::nullopt, "malformed JSON: " + (bracket == std::string::npos ? what : what.substr(bracket + 2))};
    }
    return std::nullopt;
}

std::string lineColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return fmt::format("line {}, column {}", line, column);
}

std::string describe(const JsonProblem& problem, std::string_view text) {
    return problem.offset ? fmt::format("{}: {}", lineColumn(text, *problem.offset), problem.reason) : problem.reason;
}

std::optional<std::string> readDataFile(const std::filesystem::path& file, std::string& error, std::uintmax_t maxBytes) {
    // Non-blocking open: a FIFO opens at once (and is refused below) instead of waiting for a writer.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = fmt::format("cannot read the file ({})", std::strerror(errno));
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = fmt::format("cannot read the file ({})", std::strerror(errno));
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a directory, not a file";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file (a device, FIFO or socket)";
        return std::nullopt;
    }
    auto tooLarge = [&](std::uintmax_t bytes, bool atLeast) {
        error = fmt::format("is {}{} bytes, more than the {} a data file may have", atLeast ? "at least " : "", bytes, maxBytes);
    };
    if (std::uintmax_t(st.st_size) > maxBytes) {
        tooLarge(std::uintmax_t(st.st_size), false);
        return std::nullopt;
    }
    std::string text;
    text.reserve(std::size_t(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = fmt::format("cannot read the file ({})", std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read (or report no size at all): the limit holds for what is read.
        if (text.size() + std::size_t(n) > maxBytes) {
            tooLarge(text.size() + std::size_t(n), true);
            return std::nullopt;
        }
        text.append(buffer, std::size_t(n));
    }
    return text;
}

} // namespace pw
