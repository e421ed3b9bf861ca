// The adventure's opening story played from a stored level, and its skip button, headless.

#include "tests/e2e/E2ESupport.h"

#include "platform/store/Store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using e2e::RunResult;

// Plays the story scene in a separate run of the game and judges it by the events that run
// reported. Each test stores a level, plays a script, then picks shots, statements, scene changes
// and writes out of the result. The level reaches the game only through the store in the shared
// scratch directory, so it must be stored before playing. The full play and the skip must end in
// the same scenes and the same saved one.
class StoryE2E : public ::testing::Test {
protected:
    RunResult play(const std::string& args, const std::string& script) {
        auto scriptFile = dir_.write("script.jsonl", script);
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless " + args + " --script " + scriptFile.string(), dir_, {.eventsToFile = true});
    }
    void storeLevel(int level) {
        auto store = Store::open(dir_.data());
        ASSERT_TRUE(store);
        store->setInt("Level", level);
        // Committed, and closed as the pointer goes out of scope, before the separate run needs
        // the level.
        store->commit();
    }
    static std::vector<std::string> statements(const RunResult& r) {
        std::vector<std::string> out;
        for (const Json& e : r.eventsOf("statement")) out.push_back(e["text"].get<std::string>());
        return out;
    }
    static std::vector<int> shots(const RunResult& r) {
        std::vector<int> out;
        for (const Json& e : r.eventsOf("story_shot")) out.push_back(e["shot"].get<int>());
        return out;
    }
    static void expectNoErrors(const RunResult& r) {
        // Non-fatal, so one run lists all its error events instead of stopping at the first.
        for (const Json& e : r.eventsOf("error")) ADD_FAILURE() << e.dump();
    }
    e2e::ScratchDir dir_{"story"};
};

TEST_F(StoryE2E, TheStoredLevelsShotsPlayTheirExactStatementsThenTheLoadingScreenOpensTheTown) {
    struct Case {
        int level;
        std::vector<int> shots;
        std::vector<std::string> statements;
    } const cases[] = {
        {0, {0, 1, 2}, {"Cops has found and arrested a monster Vantor Hero ", " police  transfring  Vantor Hero to most secured  jail",
                        "Cops has moves Vantor to isolation cell "}},
        {3, {4, 5}, {"Project Marshguard is met with applause and now ready to be released.", "Its time to restore the Peace..."}},
        {9, {11}, {}},
    };
    // Shots and statements are compared apart because they need not pair up: level 9 plays shot 11
    // without a word, and its empty list matches only a run with no statement.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        storeLevel(c.level);
        RunResult r = play("--scene story", R"({"until": {"type": "scene", "name": "Loading"}, "timeout": 30}
{"until": {"type": "scene", "name": "MainScene"}, "timeout": 10}
{"quit": true}
)");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(shots(r), c.shots);
        EXPECT_THAT(statements(r), ElementsAreArray(c.statements));
        EXPECT_THAT(r.sceneNames(), ElementsAre("story", "Loading", "MainScene"));
        EXPECT_THAT(r.writes("Scene"), ElementsAre("MainScene"));
        EXPECT_FALSE(r.first({{"type", "story_end"}})["skipped"].get<bool>());
        expectNoErrors(r);
    }
}

TEST_F(StoryE2E, SkipLeavesForTheTownAtOnce) {
    storeLevel(0);
    // The click waits for the first statement, so the skip lands inside a running story; Loading
    // then gets a timeout of 1, against 30 in the full play.
    RunResult r = play("--scene story", R"({"until": {"type": "statement"}, "timeout": 5}
{"click": "skipStory"}
{"until": {"type": "scene", "name": "Loading"}, "timeout": 1}
{"until": {"type": "scene", "name": "MainScene"}, "timeout": 10}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The braces make a list holding shot 0, not an empty one; unskipped, level 0 goes on to shots
    // 1 and 2.
    EXPECT_EQ(shots(r), std::vector<int>{0});
    EXPECT_EQ(statements(r).size(), 1u);
    EXPECT_THAT(r.sceneNames(), ElementsAre("story", "Loading", "MainScene"));
    EXPECT_THAT(r.writes("Scene"), ElementsAre("MainScene"));
    EXPECT_TRUE(r.first({{"type", "story_end"}})["skipped"].get<bool>());
    expectNoErrors(r);
}

} // namespace
} // namespace pw
