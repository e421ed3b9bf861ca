#pragma once
// Reading the game's JSON input: scene files, templates, build.json, script lines, animation
// controllers and clip sets, sound recipes. Every one goes through these functions, so that all
// of them refuse the same things with the same words:
//   - a file that is not a regular file (a directory, a device such as /dev/zero, a FIFO), which
//     would otherwise be read for minutes or block;
//   - a file larger than kMaxDataFileBytes;
//   - JSON nested deeper than kMaxJsonDepth lists and records (the reader and every walk over a
//     value recurse once per level; a hostile line 100,000 levels deep would exhaust the stack).

#include "platform/core/Events.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pw {

/// The deepest nesting of lists and records in any JSON input. Scene files nest children two
/// levels per object (`"children": [{...}]`) and stop at 64 objects deep, well inside this.
inline constexpr int kMaxJsonDepth = 256;

/// The largest data file the game reads: 32 MiB (the largest scene of the game is under 200 KB).
inline constexpr std::uintmax_t kMaxDataFileBytes = std::uintmax_t(32) << 20;

/// Why a JSON text was refused.
struct JsonProblem {
    std::optional<std::size_t> offset; ///< byte offset in the text (0-based), when known
    std::string reason;                ///< "malformed JSON: ..." or "lists and records nested deeper than 256 levels"
};

/// Where `text` first opens a list or record deeper than `maxDepth` (its byte offset); nullopt
/// when it stays within. Brackets inside strings do not count. A linear scan, no parsing.
[[nodiscard]] std::optional<std::size_t> findTooDeep(std::string_view text, int maxDepth = kMaxJsonDepth);

/// Parses `text` as one JSON value within the depth limit; nullopt with `problem` filled otherwise.
[[nodiscard]] std::optional<Json> parseJson(std::string_view text, JsonProblem& problem);

/// "line 3, column 7" of a byte offset in text (1-based).
[[nodiscard]] std::string lineColumn(std::string_view text, std::size_t offset);

/// "line 3, column 7: <reason>", or the reason alone when the position is unknown.
[[nodiscard]] std::string describe(const JsonProblem& problem, std::string_view text);

/// Reads a whole data file. Refuses, with `error` set to a message without the file's name
/// ("is a directory", "is not a regular file (a device, FIFO or socket)", "is 104857600 bytes,
/// more than the 33554432 a data file may have", "cannot read the file (No such file or
/// directory)"), what is not a regular file or is larger than `maxBytes`. Never blocks on a FIFO.
[[nodiscard]] std::optional<std::string> readDataFile(const std::filesystem::path& file, std::string& error,
                                                      std::uintmax_t maxBytes = kMaxDataFileBytes);

} // namespace pw
