// The progress keys: what a completed mission writes ("Level", "TotalScore", "skip",
// "SavedQuest") through the flow controller and CLProgress, from a fresh store, after mission k,
// and past the last index that advances.

#include "tests/missions/MissionWorld.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

struct CompletionCase {
    const char* name;
    int level;       ///< stored "Level" before; -1: missing (fresh store)
    int score;       ///< stored "TotalScore" before; -1: missing
    int savedQuest;  ///< stored "SavedQuest" before; -1: missing
    int wantLevel;
    int wantScore;
    int wantSavedQuest;
};

class CompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionTest, WritesTheKeysInTheGameOrder) {
    const CompletionCase& c = GetParam();
    test::MissionWorld m(c.level);
    if (c.score >= 0) m.store->setInt("TotalScore", c.score);
    if (c.savedQuest >= 0) m.store->setInt("SavedQuest", c.savedQuest);
    m.store->setInt("skip", 1);
    m.build();
    m.frames(1);
    m.events.clear();

    m.flow->MarkLevelCompleted();

    EXPECT_EQ(m.store->getInt("Level"), c.wantLevel);
    EXPECT_EQ(m.store->getInt("TotalScore"), c.wantScore);
    EXPECT_EQ(m.store->getInt("skip"), 0);
    EXPECT_EQ(m.store->getInt("SavedQuest"), c.wantSavedQuest);
    // "Level" is first written back unchanged, then (while it advances) raised by one.
    std::vector<Json> levelWrites = m.writesOf("Level");
    ASSERT_FALSE(levelWrites.empty());
    EXPECT_EQ(levelWrites.front(), std::max(c.level, 0));
    EXPECT_EQ(levelWrites.size(), std::max(c.level, 0) <= 8 ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, CompletionTest,
                         ::testing::Values(CompletionCase{"fresh", -1, -1, -1, 1, 500, 1},
                                           CompletionCase{"after_mission_1", 1, 500, 1, 2, 1000, 2},
                                           CompletionCase{"after_mission_3", 3, 1500, 3, 4, 2000, 4},
                                           CompletionCase{"fifth_mission", 4, 2000, 4, 5, 2500, 5},
                                           CompletionCase{"saved_quest_never_falls", 2, 0, 7, 3, 500, 7},
                                           CompletionCase{"index_8_still_advances", 8, 100, 8, 9, 600, 9},
                                           CompletionCase{"index_9_stays", 9, 100, 3, 9, 600, 3},
                                           CompletionCase{"index_12_stays", 12, 0, -1, 12, 500, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CLProgressTest, UpdatedLevelIsReturnedAndRaisesSavedQuestOnlyUpwards) {
    test::MissionWorld m;
    auto* progress = m.object("GameManager").addComponent<CLProgress>();
    EXPECT_EQ(progress->getUpdatedLevel("Level", 2), 3);
    EXPECT_EQ(m.store->getInt("SavedQuest"), 3);
    EXPECT_EQ(progress->getUpdatedLevel("Level", 0), 1);
    EXPECT_EQ(m.store->getInt("Level"), 1);
    EXPECT_EQ(m.store->getInt("SavedQuest"), 3);
    progress->updateLevel("Other", 5);
    EXPECT_EQ(m.store->getInt("Other"), 6);
    EXPECT_EQ(m.store->getInt("SavedQuest"), 6);
}

TEST(CLProgressTest, WithoutAStoreItLogsAndWritesNothing) {
    test::MissionWorld m;
    m.world.services().provide<Store>(nullptr);
    auto* progress = m.object("GameManager").addComponent<CLProgress>();
    progress->updateLevel("Level", 2);
    EXPECT_EQ(m.store->getInt("Level"), 0);
    EXPECT_FALSE(m.logs.empty());
}

} // namespace
} // namespace pw
