// LevelState: the class-level record of the running mission, and what `inspect` reads of it.

#include "platform/core/Registry.h"
#include "util/LevelState.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

using Utiltiy::LevelState;

// LevelState keeps its values at class level, so they outlive a test. Resetting before and after
// makes the tests independent of their order and leaves nothing behind for others in the same
// program.
class LevelStateTest : public ::testing::Test {
protected:
    void SetUp() override { StaticRecords::resetAll(); }
    void TearDown() override { StaticRecords::resetAll(); }
};

TEST_F(LevelStateTest, FreshRunHasTheInitialValuesAndTheRecordReadsThemByName) {
    const StaticRecord* record = StaticRecords::find("LevelState");
    // Stops the test here on a missing record, because the next line dereferences it.
    ASSERT_NE(record, nullptr);
    Json v = record->read();
    EXPECT_EQ(v["level"], false);
    EXPECT_EQ(v["failCounter"], 0);
    EXPECT_EQ(v["needarrow"], true);
    EXPECT_EQ(v["CurrentLevel"], 0);
    EXPECT_EQ(v["totallevelstep"], 0);
    EXPECT_EQ(v["onlywalke"], false);
    EXPECT_EQ(v["currentpickeditem"], "tray");
    EXPECT_EQ(v["current_player_type"], "car");
    EXPECT_TRUE(v["arrowtarget"].is_null());
}

// Each flag is set and then taken back, so an operation that does nothing cannot pass. Two
// failures are counted before the reset, which tells counting from merely setting a flag.
TEST_F(LevelStateTest, OperationsFlipTheirFlagsAndCountFailures) {
    LevelState::MakelevelCleared();
    EXPECT_TRUE(LevelState::levelCleared());
    LevelState::levelUncleared();
    EXPECT_FALSE(LevelState::levelCleared());

    LevelState::ArrowNotNeeded();
    EXPECT_FALSE(LevelState::isArrowNeeded());
    LevelState::makeArrowNeeded();
    EXPECT_TRUE(LevelState::isArrowNeeded());

    LevelState::increasefailCounter();
    LevelState::increasefailCounter();
    EXPECT_EQ(LevelState::getfailCounter(), 2);
    LevelState::resetfailCounter();
    EXPECT_EQ(LevelState::getfailCounter(), 0);
}

// Pins the numbers 0 to 4 and the names to the player types, so reordering or inserting an
// enumerator shows up here.
TEST_F(LevelStateTest, PlayerTypesKeepTheirStoredNumbersAndNames) {
    struct Case {
        LevelState::playertype type;
        int number;
        const char* name;
    };
    for (const Case& c : {Case{LevelState::playertype::car, 0, "car"}, Case{LevelState::playertype::boy, 1, "boy"},
                          Case{LevelState::playertype::wife, 2, "wife"}, Case{LevelState::playertype::granny, 3, "granny"},
                          Case{LevelState::playertype::husband, 4, "husband"}}) {
        EXPECT_EQ(static_cast<int>(c.type), c.number) << c.name;
        LevelState::current_player_type = c.type;
        // The record is read again for each type, so it has to reflect the current value and not
        // an earlier snapshot.
        EXPECT_EQ(StaticRecords::find("LevelState")->read()["current_player_type"], c.name);
    }
    EXPECT_EQ(static_cast<int>(LevelState::pickedobj::waterbottle), 1);
}

// Every field checked below is first moved off its initial value, for example CurrentLevel from 0
// to 4 and needarrow from true to false. A field that the reset misses would keep the changed
// value and fail its check.
TEST_F(LevelStateTest, ResetReturnsEveryFieldToAFreshRun) {
    LevelState::MakelevelCleared();
    LevelState::CurrentLevel = 4;
    LevelState::totallevelstep = 2;
    LevelState::onlywalke = true;
    LevelState::current_player_type = LevelState::playertype::wife;
    LevelState::ArrowNotNeeded();
    StaticRecords::resetAll();
    EXPECT_FALSE(LevelState::level);
    EXPECT_EQ(LevelState::CurrentLevel, 0);
    EXPECT_EQ(LevelState::totallevelstep, 0);
    EXPECT_FALSE(LevelState::onlywalke);
    EXPECT_TRUE(LevelState::needarrow);
    EXPECT_EQ(LevelState::current_player_type, LevelState::playertype::car);
}

} // namespace
} // namespace pw
