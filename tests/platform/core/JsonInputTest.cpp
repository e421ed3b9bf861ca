// The one reader every JSON input goes through: the depth limit, the malformed-JSON messages, and
// the data-file reader that refuses what is not a plain file of a sane size.

#include "platform/core/JsonInput.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::HasSubstr;

// Builds awkward JSON texts and files and checks both the refusals and their exact wording.
// findTooDeep works on the raw text, parseJson returns a value or fills a JsonProblem that
// describe turns into a message, and readDataFile guards the step from disk to text. The tests
// walk tables of cases in which an empty message or an absent offset means the input is accepted.
std::string times(std::size_t n, char c) { return std::string(n, c); }

// A depth of 3 gives [[[]]].
std::string nested(int depth) { return times(std::size_t(depth), '[') + times(std::size_t(depth), ']'); }

TEST(JsonInput, DepthIsCountedOverListsAndRecordsButNotInsideStrings) {
    struct Case {
        const char* what;
        std::string text;
        // Offset, from 0, of the first bracket beyond the limit. With 256 levels allowed, the
        // brackets at 0 to 255 are fine and the one at 256 is reported; 50 stray closers in front
        // move that to 306.
        std::optional<std::size_t> tooDeepAt;
    };
    const std::vector<Case> cases = {
        {"at the limit", nested(kMaxJsonDepth), std::nullopt},
        {"one past the limit", nested(kMaxJsonDepth + 1), std::size_t(kMaxJsonDepth)},
        {"records count as lists do", fmt::format("[{}", times(kMaxJsonDepth, '{')), std::size_t(kMaxJsonDepth)},
        {"brackets in a string", fmt::format("[\"{}\"]", times(1000, '[')), std::nullopt},
        {"an escaped quote keeps the string open", fmt::format("[\"\\\"{}\"]", times(1000, '{')), std::nullopt},
        {"siblings do not add up", fmt::format("[{}{},{}]", times(400, ' '), nested(200), nested(200)), std::nullopt},
        {"stray closers do not buy depth", times(50, ']') + nested(kMaxJsonDepth + 1), std::size_t(50 + kMaxJsonDepth)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(findTooDeep(c.text), c.tooDeepAt);
    }
}

TEST(JsonInput, ParseGivesTheValueOrOneMessageWithItsPlace) {
    struct Case {
        std::string text;
        std::string message; ///< empty: parses
    };
    const std::vector<Case> cases = {
        {R"({"a": [1, 2, {"b": null}]})", ""},
        {nested(100000), "line 1, column 257: lists and records nested deeper than 256 levels"},
        {fmt::format("{{\"a\": 1,\n  \"b\": {}}}", nested(300)), "line 2, column 263: lists and records nested deeper than 256 levels"},
        {"{\"a\": 1,,}", "line 1, column 9: malformed JSON: syntax error while parsing object key - unexpected ','; expected string literal"},
        {"", "line 1, column 1: malformed JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"[1e400]", "malformed JSON: number overflow parsing '1e400'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // A fresh one for each case, so no reason carries over from the case before.
        JsonProblem problem;
        auto j = parseJson(c.text, problem);
        if (c.message.empty()) {
            ASSERT_TRUE(j) << problem.reason;
            EXPECT_EQ((*j)["a"][2]["b"], nullptr);
        } else {
            EXPECT_FALSE(j);
            EXPECT_THAT(describe(problem, c.text), HasSubstr(c.message));
        }
    }
}

class DataFileTest : public ::testing::Test {
protected:
    DataFileTest() {
        std::random_device rd;
        // The random number keeps test runs that share the temp directory apart.
        dir_ = std::filesystem::temp_directory_path() / ("pw-datafile-test-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    ~DataFileTest() override {
        std::error_code ec;
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

TEST_F(DataFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // anything reads it.
    std::ofstream(dir_ / "small.json") << R"({"objects": []})";
    std::ofstream(dir_ / "big.json") << std::string(2000, ' ');
    std::filesystem::create_directories(dir_ / "folder.json");
    ASSERT_EQ(::mkfifo((dir_ / "pipe.json").c_str(), 0600), 0);
    // The link leads to a device that never runs out of bytes. The expected refusal shows that the
    // target is judged and not the link.
    std::filesystem::create_symlink("/dev/zero", dir_ / "zero.json");

    struct Case {
        const char* name;
        std::string error; ///< empty: read
    };
    const std::vector<Case> cases = {
        {"small.json", ""},
        {"big.json", "is 2000 bytes, more than the 1000 a data file may have"},
        {"folder.json", "is a directory, not a file"},
        {"pipe.json", "is not a regular file (a device, FIFO or socket)"}, // and the read does not wait for a writer
        {"zero.json", "is not a regular file (a device, FIFO or socket)"},
        {"absent.json", "cannot read the file (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The limit is lowered to 1000 bytes, so a 2000-byte file is enough to go over it.
        auto text = readDataFile(dir_ / c.name, error, 1000);
        if (c.error.empty()) {
            ASSERT_TRUE(text) << error;
            EXPECT_EQ(*text, R"({"objects": []})");
        } else {
            EXPECT_FALSE(text);
            EXPECT_EQ(error, c.error);
        }
    }
}

} // namespace
} // namespace pw
