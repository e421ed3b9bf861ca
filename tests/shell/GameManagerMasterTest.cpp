// The mission flow controller: set-up by stored mission index, the start popup, success and
// failure popups with their ads, going on, skipping, and the once-per-scene rules.

#include "tests/missions/MissionWorld.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

using Utiltiy::LevelState;
using Vec = std::vector<int>;

/// Lets the start popup come up and dismisses it, as a player would.
void pastStartPopup(test::MissionWorld& m) {
    // The popup is due after two seconds, so 2.05 is just past it. A failed ASSERT leaves only
    // this helper: startok is skipped, but the calling test goes on, with time perhaps still
    // stopped.
    m.run(2.05f);
    ASSERT_TRUE(m.active("StartPopup"));
    m.flow->startok();
}

// Walks the opening in order: one frame does the whole set-up, the popup follows by a delay, and
// startok ends it. The log count of one shows that the set-up ran a single time for stored index
// 0.
TEST(GameManagerMasterTest, FreshStoreSetsUpMissionOneAndOpensTheStartPopupTwoSecondsLater) {
    test::MissionWorld m;
    m.build();
    m.frames(1);
    EXPECT_EQ(LevelState::CurrentLevel, 1);
    EXPECT_EQ(LevelState::current_player_type, LevelState::playertype::husband);
    EXPECT_FALSE(LevelState::levelCleared());
    EXPECT_TRUE(m.active("l1_whole"));
    EXPECT_TRUE(m.active("l1_part1"));
    EXPECT_EQ(m.director->m_StartText->text, "Go to the old home and take granny back home.");
    EXPECT_EQ(m.adsOf("banner_hide").size(), 1u);
    EXPECT_EQ(m.adsOf("banner_show"), Vec{6});
    EXPECT_EQ(m.world.timeScale(), 1);
    EXPECT_EQ(m.countLog("level id 0"), 1);

    // One frame and 1.9 seconds are still short of two seconds. The next 0.15 crosses the limit,
    // so the two runs pin the delay from both sides.
    m.run(1.9f);
    EXPECT_FALSE(m.active("StartPopup"));
    m.run(0.15f);
    EXPECT_TRUE(m.active("StartPopup"));
    EXPECT_EQ(m.world.timeScale(), 0);

    m.flow->startok();
    // The events were not cleared since the build, so this also shows that nothing before startok
    // asked for an interstitial.
    EXPECT_EQ(m.adsOf("interstitial"), Vec{2});
    EXPECT_FALSE(m.active("StartPopup"));
    EXPECT_EQ(m.world.timeScale(), 1);
}

// One row per playable mission. The index is the stored "Level" and counts from 0, while the
// mission is what CurrentLevel holds and counts from 1: index 2 sets up mission 3.
struct SetUpCase {
    int index;
    int mission;
    bool onlywalke;
    int steps;
    LevelState::playertype player;
    const char* group;
    const char* text;
};

class MissionSetUpTest : public ::testing::TestWithParam<SetUpCase> {};

// LevelState is static and outlives a scene, so the test first fills it with wrong leftovers.
// Set-up has to overwrite the player and lower the cleared flag, or the success sequence could
// start at once.
TEST_P(MissionSetUpTest, FillsLevelStateAndAsksTheDirectorForTheMission) {
    const SetUpCase& c = GetParam();
    test::MissionWorld m(c.index);
    // What an earlier mission of the same run left behind.
    LevelState::current_player_type = LevelState::playertype::boy;
    LevelState::ArrowNotNeeded();
    LevelState::MakelevelCleared();
    m.build();
    m.frames(1);
    EXPECT_EQ(LevelState::CurrentLevel, c.mission);
    EXPECT_EQ(LevelState::onlywalke, c.onlywalke);
    EXPECT_EQ(LevelState::totallevelstep, c.steps);
    EXPECT_EQ(LevelState::current_player_type, c.player);
    EXPECT_FALSE(LevelState::levelCleared());
    // Missions 3 to 5 must switch the arrow on, over the ArrowNotNeeded called above; missions 1
    // and 2 play without it.
    EXPECT_EQ(LevelState::isArrowNeeded(), c.mission >= 3);
    EXPECT_TRUE(m.active(c.group));
    EXPECT_EQ(m.director->m_StartText->text, c.text);
    // Missions 4 and 5 are played on a panel (TherapyPanel, QuizPanel), so the walking controls
    // are expected only for missions 1 to 3.
    EXPECT_EQ(m.active("PlayerCamera"), c.mission < 4);
    EXPECT_EQ(m.active("Joystick"), c.mission < 4);
    m.run(2.05f);
    EXPECT_TRUE(m.active("StartPopup"));
}

// The texts are compared character by character, so double and trailing spaces and the spelling
// count. A change to a mission text has to be made here too.
INSTANTIATE_TEST_SUITE_P(
    Missions, MissionSetUpTest,
    ::testing::Values(
        SetUpCase{0, 1, false, 0, LevelState::playertype::husband, "l1_part1", "Go to the old home and take granny back home."},
        SetUpCase{1, 2, true, 0, LevelState::playertype::husband, "l2", "take granny to the room ."},
        SetUpCase{2, 3, true, 4, LevelState::playertype::wife, "l3", "give food to granny and your chil"},
        SetUpCase{3, 4, false, 0, LevelState::playertype::boy, "TherapyPanel", "Give  arm tharapy to granny "},
        SetUpCase{4, 5, false, 0, LevelState::playertype::boy, "QuizPanel", "Give study lessons to the kids"}));

TEST(GameManagerMasterTest, PastTheFifthMissionNothingIsSetUp) {
    test::MissionWorld m(5);
    // Known values put in before the build. Had set-up run by its usual index plus one,
    // CurrentLevel would read 6 afterwards and not 5.
    LevelState::CurrentLevel = 5;
    LevelState::current_player_type = LevelState::playertype::wife;
    m.build();
    m.frames(1);
    m.run(3);
    EXPECT_EQ(LevelState::CurrentLevel, 5);
    EXPECT_EQ(LevelState::current_player_type, LevelState::playertype::wife);
    EXPECT_FALSE(m.active("StartPopup"));
    EXPECT_EQ(m.world.timeScale(), 1);
    EXPECT_EQ(m.director->m_StartText->text, "");
    // No success detection either.
    LevelState::MakelevelCleared();
    // A detected success brings its ad after 1.5 seconds and its popup after 3, so five seconds
    // would show both.
    m.run(5);
    EXPECT_FALSE(m.active("SuccessPopup"));
    EXPECT_TRUE(m.adsOf("interstitial").empty());
}

TEST(GameManagerMasterTest, EveryMissionDoneShowsTheEndingWithTheTotalScoreAndStoresNothing) {
    // Index 5 is what finishing the fifth mission stores, and 6 lies beyond it; both have to end
    // up at the ending.
    for (int level : {5, 6}) {
        test::MissionWorld m(level);
        m.store->setInt("TotalScore", 2500);
        // Cleared after the score is seeded, so that the write check at the end sees only what
        // happens from here on.
        m.events.clear();
        // Built by hand: the ending popup and its score label join the flow controller's popups.
        m.addLevelManager();
        GameObject& ending = m.object("EndingPopup", nullptr, false);
        Text& score = m.label("EndingScore", &ending);
        auto& flow = m.addFlow();
        // The popup and its label are hooked up before the first frame, because that one frame
        // already has to show the ending and fill in the score.
        flow.ending = &ending;
        flow.endingScore = &score;
        m.frames(1);
        EXPECT_TRUE(m.active("EndingPopup")) << level;
        EXPECT_EQ(score.text, "Total score: 2500") << level;
        EXPECT_FALSE(m.active("StartPopup")) << level;
        EXPECT_TRUE(m.writesOf("Level").empty() && m.writesOf("TotalScore").empty()) << level;
    }
    // The first and the last playable index; 4 is the direct neighbour of the 5 tested above.
    for (int level : {0, 4}) { // a mission to play: no ending
        test::MissionWorld m(level);
        m.addLevelManager();
        GameObject& ending = m.object("EndingPopup", nullptr, false);
        m.addFlow().ending = &ending;
        m.frames(1);
        EXPECT_FALSE(m.active("EndingPopup")) << level;
    }
}

class SuccessPlacementTest : public ::testing::TestWithParam<std::pair<int, int>> {};

// The times add up from the frame that notices the cleared flag: nothing at 1.4 seconds, the ad by
// 1.55, no popup at 2.95, the popup by 3.05. The popup stops time and lowers the cleared flag.
TEST_P(SuccessPlacementTest, InterstitialAfterOneAndAHalfSecondsThenThePopupAtThree) {
    auto [index, placement] = GetParam();
    test::MissionWorld m(index);
    m.build();
    m.frames(1);
    pastStartPopup(m);
    // Drops the start popup's own interstitial, placement 2, so that the lists below hold only the
    // ads of the success.
    m.events.clear();

    LevelState::MakelevelCleared();
    m.frames(1);
    EXPECT_FALSE(m.active("InsPanel"));
    EXPECT_FALSE(m.flow->levelup);
    m.run(1.4f);
    EXPECT_TRUE(m.adsOf("interstitial").empty());
    m.run(0.15f);
    EXPECT_EQ(m.adsOf("interstitial"), Vec{placement});
    m.run(1.4f);
    EXPECT_FALSE(m.active("SuccessPopup"));
    m.run(0.1f);
    EXPECT_TRUE(m.active("SuccessPopup"));
    EXPECT_EQ(m.world.timeScale(), 0);
    EXPECT_FALSE(LevelState::levelCleared());
    // Cleared again in the same scene: no second popup sequence.
    LevelState::MakelevelCleared();
    // The popup left time at 0, where a second sequence could not advance. With time running
    // again, five seconds are enough for one to show itself, so the unchanged ad list means that
    // none began.
    m.world.setTimeScale(1);
    m.run(5);
    EXPECT_EQ(m.adsOf("interstitial"), Vec{placement});
}

// Pairs of stored index and expected placement: index 0 asks for 7, index 3 for 9, and the other
// three for 8.
INSTANTIATE_TEST_SUITE_P(ByMission, SuccessPlacementTest,
                         ::testing::Values(std::pair{0, 7}, std::pair{1, 8}, std::pair{2, 8}, std::pair{3, 9}, std::pair{4, 8}));

// Two waits in a row: six seconds from successhappens to the cleared flag, then the three seconds
// of the success sequence. The steps stand at 5.9, 6.1, 8.9 and 9.1 seconds, one on each side of
// both limits.
TEST(GameManagerMasterTest, DropOffSuccessReachesThePopupNineSecondsLater) {
    test::MissionWorld m;
    m.build();
    m.frames(1);
    pastStartPopup(m);
    m.director->successhappens(4);
    m.run(5.9f);
    EXPECT_FALSE(LevelState::levelCleared());
    m.run(0.2f);
    EXPECT_TRUE(LevelState::levelCleared());
    m.run(2.8f);
    EXPECT_FALSE(m.active("SuccessPopup"));
    m.run(0.2f);
    EXPECT_TRUE(m.active("SuccessPopup"));
}

// A mission is worth 500 points and one step of "Level": 700 becomes 1200 and 1 becomes 2. A
// second count would give 1700 and 3.
TEST(GameManagerMasterTest, NextLevelCountsTheMissionOnceAndAsksForTheMissionScene) {
    test::MissionWorld m(1);
    m.store->setInt("TotalScore", 700);
    m.build();
    m.frames(1);
    m.flow->nextLevel();
    m.flow->nextLevel(); // a second tap while the scene loads
    EXPECT_EQ(m.store->getInt("TotalScore"), 1200);
    EXPECT_EQ(m.store->getInt("Level"), 2);
    // The set-up accounts for one hide, as in the first test, which leaves two for the two taps.
    // The second tap hides the banner again although it counts nothing.
    EXPECT_EQ(m.adsOf("banner_hide").size(), 3u);
    // This world has no scene manager, so the logged refusal is the sign that a scene was asked
    // for.
    EXPECT_GE(m.countLog("no scene manager: the scene is not loaded"), 1);
}

// SkipYesButton and nextLevel share one count per scene. Three calls in all still add 500 once and
// move index 2 to 3, with "SavedQuest" following.
TEST(GameManagerMasterTest, SkipOfferThenNextLevelCountsTheMissionOnce) {
    test::MissionWorld m(2);
    m.build();
    m.frames(1);
    m.flow->SkipYesButton();
    m.flow->SkipYesButton();
    m.flow->nextLevel();
    EXPECT_EQ(m.store->getInt("TotalScore"), 500);
    EXPECT_EQ(m.store->getInt("Level"), 3);
    EXPECT_EQ(m.store->getInt("SavedQuest"), 3);
    // Looks at the first rewarded request only and leaves open how many the two taps make.
    EXPECT_EQ(m.adsOf("rewarded").front(), 3);
}

// Unlike SkipYesButton, this call does not advance: index 3 stays, and the 1500 points are lost.
TEST(GameManagerMasterTest, SkipLevelKeepsTheMissionAndZeroesTheScore) {
    test::MissionWorld m(3);
    m.store->setInt("TotalScore", 1500);
    m.build();
    m.frames(1);
    m.flow->SkipLevel();
    EXPECT_EQ(m.store->getInt("Level"), 3);
    EXPECT_EQ(m.store->getInt("TotalScore"), 0);
}

// The stored "skip" key picks the popup and is flipped by each failure: 0 gives the plain popup
// and stores 1, 1 gives the offer and stores 0. It has to outlast the scene, or each round would
// begin with the plain popup.
TEST(GameManagerMasterTest, FailuresAlternateThePlainPopupAndTheSkipOffer) {
    test::MissionWorld m;
    m.build();
    const char* expected[] = {"FailPopup", "SkipPopup", "FailPopup"};
    const int skipAfter[] = {1, 0, 1};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) m.reload();
        m.frames(1);
        pastStartPopup(m);
        m.events.clear();
        m.director->TriggerFail();
        // Checked before a frame has run: TriggerFail itself hides the controls. The flow
        // controller follows on the next frame with the ad, and lowers isfailed.
        EXPECT_FALSE(m.active("Joystick"));
        EXPECT_FALSE(m.active("SecondaryHud"));
        m.frames(1);
        EXPECT_EQ(m.adsOf("interstitial"), Vec{7});
        EXPECT_FALSE(m.flow->isfailed);
        // The failure popup takes two seconds, one less than the success popup: still hidden after
        // 1.9, there after 2.05.
        m.run(1.9f);
        EXPECT_FALSE(m.active(expected[round]));
        m.run(0.15f);
        EXPECT_TRUE(m.active(expected[round]));
        EXPECT_FALSE(m.active(round == 1 ? "FailPopup" : "SkipPopup"));
        EXPECT_EQ(m.world.timeScale(), 0);
        EXPECT_EQ(m.store->getInt("skip"), skipAfter[round]);
    }
    // The skip offer turned down becomes the plain popup.
    m.reload();
    m.frames(1);
    // No failure happened in this scene; skipno opens the plain popup by itself and without the
    // two-second wait.
    m.flow->skipno();
    EXPECT_TRUE(m.active("FailPopup"));
}

// Whichever outcome the flow controller notices first holds for the scene. Each block therefore
// runs a frame between the two outcomes, so that the first is taken up before the second arrives.
TEST(GameManagerMasterTest, AMissionSceneHasOneOutcome) {
    {
        SCOPED_TRACE("failure after success");
        test::MissionWorld m;
        m.build();
        m.frames(1);
        pastStartPopup(m);
        LevelState::MakelevelCleared();
        m.frames(1);
        m.director->TriggerFail();
        m.run(4);
        EXPECT_TRUE(m.active("SuccessPopup"));
        EXPECT_FALSE(m.active("FailPopup"));
        // Not even a 0 was stored, so the ignored failure did not disturb the alternation of
        // popups for later scenes.
        EXPECT_FALSE(m.store->hasKey("skip"));
    }
    {
        SCOPED_TRACE("two failures");
        test::MissionWorld m;
        m.build();
        m.frames(1);
        pastStartPopup(m);
        m.director->TriggerFail();
        m.frames(2);
        m.director->TriggerFail();
        m.run(3);
        EXPECT_TRUE(m.active("FailPopup"));
        // Without a failure the key is never written, as the block above shows, so both writes
        // belong to the one failure handled. A second one would flip the value again and add to
        // the list.
        EXPECT_EQ(m.writesOf("skip"), (std::vector<Json>{0, 1}));
        // Nothing was cleared here: 2 comes from closing the start popup and 7 from the failure. A
        // second 7 would mean that the failure was handled twice.
        EXPECT_EQ(m.adsOf("interstitial"), (Vec{2, 7}));
    }
    {
        SCOPED_TRACE("success after failure");
        test::MissionWorld m;
        m.build();
        m.frames(1);
        pastStartPopup(m);
        m.director->TriggerFail();
        m.frames(1);
        LevelState::MakelevelCleared();
        m.world.setTimeScale(1);
        m.run(5);
        EXPECT_FALSE(m.active("SuccessPopup"));
    }
}

// Calls the button handlers directly and opens popups by hand where no game event did. The order
// matters, as each step starts from the time scale the one before it left.
TEST(GameManagerMasterTest, PopupButtonsSetTimeAndPopupsAsTheGameSays) {
    test::MissionWorld m;
    m.build();
    m.frames(1);
    pastStartPopup(m);
    m.events.clear();

    m.flow->pause_menu();
    EXPECT_TRUE(m.active("PausePopup"));
    EXPECT_EQ(m.world.timeScale(), 0);
    m.flow->resume();
    EXPECT_FALSE(m.active("PausePopup"));
    EXPECT_EQ(m.world.timeScale(), 1);

    m.flow->failed->setActive(true);
    m.flow->skip();
    EXPECT_FALSE(m.active("FailPopup"));
    EXPECT_EQ(m.world.timeScale(), 0);
    m.flow->failSkip->setActive(true);
    m.flow->SkipNoButton();
    EXPECT_FALSE(m.active("SkipPopup"));
    EXPECT_TRUE(m.active("FailPopup"));

    m.flow->okdone();
    EXPECT_EQ(m.world.timeScale(), 1);

    m.flow->rateus->setActive(true);
    // The real rate-us popup stops time, so this is set by hand too; otherwise the return to 1
    // would prove nothing.
    m.world.setTimeScale(0);
    m.flow->Rateus();
    EXPECT_FALSE(m.active("RateUsPopup"));
    EXPECT_EQ(m.world.timeScale(), 1);
    EXPECT_EQ(m.world.app().openedLinks(), std::vector<std::string>{"market://details?id=com.Quarnley.pellworth"});

    m.flow->rateus->setActive(true);
    m.world.setTimeScale(0);
    m.flow->later();
    EXPECT_FALSE(m.active("RateUsPopup"));
    EXPECT_EQ(m.world.timeScale(), 1);

    m.flow->success->setActive(true);
    m.flow->aftersSuccess();
    EXPECT_FALSE(m.active("SuccessPopup"));

    m.flow->Restart();
    // The list covers all the buttons pressed since the events were cleared: together they ask for
    // exactly these three ads, in this order.
    EXPECT_EQ(m.adsOf("interstitial"), (Vec{0, 5, 7}));
}

// The eight seconds count game time from the closing of the start popup. The ten seconds under the
// popup add nothing; after startok, 7.9 is too early and 8.05 is enough.
TEST(GameManagerMasterTest, RateUsComesEightSecondsOfPlayAfterTheStartPopupInMissionThree) {
    test::MissionWorld m(2);
    m.build();
    m.frames(1);
    m.run(2.05f);
    ASSERT_TRUE(m.active("StartPopup"));
    m.run(10); // time stands still under the start popup
    EXPECT_FALSE(m.active("RateUsPopup"));
    m.flow->startok();
    m.run(7.9f);
    EXPECT_FALSE(m.active("RateUsPopup"));
    m.run(0.15f);
    EXPECT_TRUE(m.active("RateUsPopup"));
    EXPECT_EQ(m.world.timeScale(), 0);
}

// Five frames with the key down give five requests, and the three after its release give none.
// Pausing on the first frame does not end the requests, since they don't depend on game time.
TEST(GameManagerMasterTest, HeldBackKeyAsksForTheBackKeyAdEveryFrameAndPauses) {
    test::MissionWorld m;
    m.build();
    m.frames(1);
    m.events.clear();
    m.input->queueKey(Key::Escape, true);
    m.frames(5);
    m.input->queueKey(Key::Escape, false);
    m.frames(3);
    EXPECT_EQ(m.adsOf("interstitial"), (Vec{1, 1, 1, 1, 1}));
    EXPECT_TRUE(m.active("PausePopup"));
    EXPECT_EQ(m.world.timeScale(), 0);
}

TEST(GameManagerMasterTest, HeldBackKeyInAWindowBringsUpOneAdOnly) {
    test::MissionWorld m;
    // The old provider is destroyed before the new one is made on the same world. Assigning alone
    // would build the new one first and destroy the old one after it. Both happen before build, so
    // the mission starts with the windowed provider.
    m.ads.reset();
    HouseAdSettings window;
    window.headless = false;
    m.ads = std::make_unique<HouseAdProvider>(m.world, window);
    m.build();
    m.frames(1);
    m.events.clear();
    m.input->queueKey(Key::Escape, true);
    m.frames(5);
    int shown = 0;
    // Counts only requests that really brought up an ad. The held key may ask again in each frame,
    // but while one ad is showing no further one comes up.
    for (auto& e : m.eventsOf("ad"))
        if (e["call"] == "interstitial" && e["shown"] == true) ++shown;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(m.ads->showing());
    EXPECT_TRUE(m.active("PausePopup"));
}

} // namespace
} // namespace pw
