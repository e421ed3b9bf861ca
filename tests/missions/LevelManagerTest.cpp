// The level director: mission set-ups, step reactions, camera cuts, success and failure, the
// tutorial hand-over, and hideitself. The player camera carries the real orbit camera and a follow
// camera that only the director switches (no start-up blink, no following).

#include "missions/hideitself.h"
#include "player/RotateAroundObject.h"
#include "player/VehicleCamera.h"
#include "tests/missions/MissionWorld.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

/// The follow camera with its own behaviour left out: the director only switches it on and off.
class FollowCameraStandIn : public Utiltiy::VehicleCamera {
public:
    void start() override {}
    void lateUpdate() override {}
};

using Utiltiy::LevelState;

class LevelManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.build();
        follow = m.director->m_PlayerCamera->addComponent<FollowCameraStandIn>();
        orbit = m.director->m_PlayerCamera->addComponent<RotateAroundObject>();
        orbit->setEnabled(false);
    }
    test::MissionWorld m{9}; // no mission set up by the flow controller: the tests call the director
    FollowCameraStandIn* follow = nullptr;
    RotateAroundObject* orbit = nullptr;
};

TEST_F(LevelManagerTest, MissionTwoAndThreePlaceTheActivePlayerAndCutTheCamera) {
    m.frames(1);
    GameObject& wife = m.object("Wife");
    m.director->m_groundPlayer = &wife; // what playermanager.playeron hands over
    m.director->LevelThree();
    EXPECT_EQ(wife.transform().position(), Vec3(-3, 0, 2));
    EXPECT_TRUE(m.active("l3"));
    EXPECT_EQ(m.director->m_InsText->text, "");
    EXPECT_FALSE(follow->enabled());
    m.run(0.35f);
    EXPECT_TRUE(follow->enabled());

    m.director->m_groundPlayer = &m.object("Husband2");
    m.logs.clear();
    m.director->LevelTwo();
    EXPECT_EQ(m.director->m_groundPlayer->transform().position(), Vec3(5, 0, 7));
    EXPECT_EQ(m.director->m_StartText->text, "take granny to the room .");
    EXPECT_EQ(m.director->m_InsText->text, " ");
    EXPECT_TRUE(m.active("l2"));
    EXPECT_EQ(m.countLog("LevelManager: no husbancontroller on the ground player, the wheelchair stays hidden"), 1);
}

TEST_F(LevelManagerTest, MissionThreeStepsSwitchTheTrayGroupsInTurn) {
    LevelState::CurrentLevel = 3;
    m.frames(1);
    m.director->m_l3_part1_objects->setActive(true);
    const char* groups[] = {"l3_part1", "l3_part2", "l3_part3", "l3_part4"};
    for (int step = 1; step <= 3; ++step) {
        m.director->firsttrigger(step);
        EXPECT_FALSE(m.active(groups[step - 1])) << step;
        EXPECT_TRUE(m.active(groups[step])) << step;
    }
    m.director->firsttrigger(4);
    m.director->firsttrigger(7);
    EXPECT_TRUE(m.active("l3_part4"));
}

TEST_F(LevelManagerTest, StepsOfOtherMissionsDoNothing) {
    LevelState::CurrentLevel = 2;
    m.frames(1);
    m.director->m_l3_part1_objects->setActive(true);
    m.director->firsttrigger(1);
    EXPECT_TRUE(m.active("l3_part1"));
    EXPECT_FALSE(m.active("l3_part2"));
    EXPECT_FALSE(m.active("l1_part2"));
}

TEST_F(LevelManagerTest, MissionOnePickUpCutsTheCameraAndHidesTheShownObjectLater) {
    LevelState::CurrentLevel = 1;
    GameObject& pickup = m.object("GrannyAtOldHome", m.director->m_l1_part2_objects.get());
    GameObject& view = m.object("PickUpView", &pickup);
    view.transform().setPosition({10, 4, -2});
    auto* hide = pickup.addComponent<hideitself>();
    hide->time = 2;
    m.frames(1);

    m.director->firsttrigger(1);
    EXPECT_TRUE(m.active("l1_part2"));
    m.director->firsttrigger(2);
    EXPECT_TRUE(m.active("l1_part3"));
    EXPECT_EQ(m.countEvents({{"type", "camera_cut"}, {"step", "fade"}}), 1);
    m.run(0.55f);
    EXPECT_FALSE(follow->enabled());
    EXPECT_EQ(m.director->m_PlayerCamera->transform().position(), Vec3(10, 4, -2));
    EXPECT_EQ(m.countEvents({{"type", "camera_cut"}, {"step", "hold"}, {"seconds", 3}, {"gui", "car"}}), 1);
    EXPECT_TRUE(pickup.activeSelf());
    m.run(1.6f); // 2 s after the step
    EXPECT_FALSE(pickup.activeSelf());
    m.run(1.4f); // the cut ends 3.5 s after the step
    EXPECT_EQ(m.countEvents({{"type", "camera_cut"}, {"step", "back"}}), 1);
    EXPECT_EQ(m.countLog("camswitch"), 1) << "the game's own line at the cut's end";
    EXPECT_FALSE(m.active("l1_part2"));
    EXPECT_TRUE(m.active("l1_part3"));
    m.run(0.35f); // and `cam` switches the follow camera back on 0.3 s later
    EXPECT_TRUE(follow->enabled());
}

TEST_F(LevelManagerTest, SuccessClearsTheMissionTwoSecondsLaterAndTurnsTheOrbitOnThePlayer) {
    m.director->carcanvas = &m.object("CarCanvas");
    m.frames(1);
    m.director->Success();
    EXPECT_FALSE(m.active("CarCanvas"));
    m.run(1.9f);
    EXPECT_FALSE(LevelState::levelCleared());
    EXPECT_TRUE(m.active("Joystick"));
    m.run(0.15f);
    EXPECT_TRUE(LevelState::levelCleared());
    EXPECT_FALSE(LevelState::isArrowNeeded());
    EXPECT_FALSE(m.active("Joystick"));
    EXPECT_FALSE(m.active("SecondaryHud"));
    EXPECT_FALSE(follow->enabled());
    EXPECT_TRUE(orbit->enabled());
    EXPECT_EQ(orbit->player.get(), m.director->m_groundPlayer.get());
}

TEST_F(LevelManagerTest, FailureTurnsTheOrbitOnAndAsksTheFlowControllerForTheFailurePopup) {
    m.frames(1);
    m.director->TriggerFail();
    EXPECT_TRUE(m.flow->isfailed);
    EXPECT_TRUE(orbit->enabled());
    EXPECT_FALSE(m.active("Joystick"));
    EXPECT_FALSE(m.active("SecondaryHud"));
    m.director->showPlayerUI();
    EXPECT_TRUE(m.active("Joystick"));
    EXPECT_TRUE(m.active("SecondaryHud"));
}

TEST_F(LevelManagerTest, FinishedTutorialStartsTheSearchTaskOnTheNextFrameWithTimeStopped) {
    m.store->setInt("Tutorial", 1);
    m.director->m_l1playerPosition->transform().setPosition({1, 0, 9});
    m.frames(1);
    m.director->Tutorial();
    EXPECT_EQ(m.world.timeScale(), 0);
    EXPECT_FALSE(m.active("Joystick"));
    m.frames(1);
    EXPECT_EQ(m.world.timeScale(), 1);
    EXPECT_TRUE(m.active("Joystick"));
    EXPECT_EQ(m.director->m_groundPlayer->transform().position(), Vec3(1, 0, 9));
    EXPECT_EQ(m.director->m_StartText->text, "Go find your ball  in the  granny room beaware of granny she is comming");
    EXPECT_EQ(m.director->m_InsText->text, "Find the ball in the room beaware of granny");
}

TEST_F(LevelManagerTest, UnfinishedTutorialKeepsWaitingWhileTimeStandsStill) {
    m.frames(1);
    m.director->Tutorial();
    m.run(5);
    EXPECT_EQ(m.world.timeScale(), 0);
    EXPECT_NE(m.director->m_InsText->text, "Find the ball in the room beaware of granny");
    // The last tutorial page stores 1; time runs again when the search task starts.
    m.store->setInt("Tutorial", 1);
    m.world.setTimeScale(1);
    m.run(2.1f);
    EXPECT_EQ(m.director->m_InsText->text, "Find the ball in the room beaware of granny");
}

TEST_F(LevelManagerTest, ALaterTutorialCallReplacesTheWaitingHandOver) {
    // The "Find the ball" button calls Tutorial() and the last tutorial page calls it again: the
    // first hand-over must not set the search task up a second time once time runs.
    m.director->m_l1playerPosition->transform().setPosition({1, 0, 9});
    m.frames(1);
    m.director->Tutorial();
    m.run(1);
    m.store->setInt("Tutorial", 1);
    m.director->Tutorial();
    m.frames(1);
    ASSERT_EQ(m.world.timeScale(), 1);
    m.director->m_groundPlayer->transform().setPosition({5, 0, 5}); // the player sets off
    m.run(3);
    EXPECT_EQ(m.director->m_groundPlayer->transform().position(), Vec3(5, 0, 5));
}

TEST_F(LevelManagerTest, MissingPartnersLogAndSkip) {
    m.frames(1);
    m.director->m_groundPlayer.reset();
    m.logs.clear();
    m.director->LevelThree();
    m.director->StopPlayer();
    m.director->m_GameManager.reset();
    m.director->TriggerFail();
    EXPECT_EQ(m.countLog("LevelManager: m_groundPlayer is not set, the player stays where it is"), 1);
    EXPECT_EQ(m.countLog("LevelManager: the ground player has no character model to stop"), 1);
    EXPECT_EQ(m.countLog("LevelManager: m_GameManager has no GameManagerMaster, the failure is not reported"), 1);
    EXPECT_TRUE(m.active("l3"));
}

} // namespace
} // namespace pw
