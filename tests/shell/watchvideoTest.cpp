// The mission scene's rewarded-video hook: it answers only the video it asked for, and a skip
// video watched to its end counts the mission without wiping the player's total score.

#include "tests/missions/MissionWorld.h"

#include "shell/GameManagerMaster.h"
#include "shell/watchvideo.h"

#include <gtest/gtest.h>

using namespace pw;

namespace {

watchvideo* addHook(test::MissionWorld& m) {
    auto* hook = m.flow->gameObject().addComponent<watchvideo>();
    m.frames(1);
    return hook;
}

} // namespace

TEST(WatchVideoTest, AnswersOnlyItsOwnVideo) {
    test::MissionWorld m(2);
    m.store->setInt("TotalScore", 1500);
    m.build();
    watchvideo* hook = addHook(m);
    ASSERT_EQ(hook->gameManager.get(), m.flow);

    // The rate-us video (or the level map's) at the same placement: the mission is left alone.
    m.ads->showRewarded(3);
    m.frames(3);
    ASSERT_FALSE(m.adsOf("rewarded_completed").empty());
    EXPECT_TRUE(m.writesOf("Level").empty());
    EXPECT_EQ(m.store->getInt("TotalScore"), 1500);

    // Its own skip video, watched to the end: the mission counts once and the score grows.
    hook->watchVideo();
    hook->watchVideo(); // a second tap while the video is up asks for no second one
    EXPECT_TRUE(hook->awaitingVideo());
    m.frames(3);
    EXPECT_FALSE(hook->awaitingVideo());
    EXPECT_EQ(m.adsOf("rewarded"), (std::vector<int>{3, 3}));
    EXPECT_EQ(m.store->getInt("Level"), 3);
    EXPECT_EQ(m.store->getInt("SavedQuest"), 3);
    EXPECT_EQ(m.store->getInt("TotalScore"), 2000);
    for (const Json& v : m.writesOf("TotalScore")) EXPECT_NE(v, 0);
}

TEST(WatchVideoTest, HandlerGoesWithTheMissionScene) {
    test::MissionWorld m(1);
    m.store->setInt("TotalScore", 700);
    m.build();
    watchvideo* hook = addHook(m);
    hook->watchVideo(); // asked, then the scene is left before the reward arrives
    m.world.unloadScene();
    m.frames(3);
    EXPECT_TRUE(m.writesOf("Level").empty());
    EXPECT_EQ(m.store->getInt("TotalScore"), 700);
}

TEST(WatchVideoTest, NoFlowControllerIsLoggedNotACrash) {
    test::MissionWorld m;
    auto* hook = m.world.createObject("Lonely").addComponent<watchvideo>();
    m.frames(1);
    hook->watchVideo();
    m.frames(3);
    EXPECT_TRUE(m.writesOf("Level").empty());
    EXPECT_EQ(m.countLog("watchvideo on Lonely: no flow controller on this object, the mission is not skipped"), 1);
}
