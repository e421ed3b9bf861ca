// Arm therapy: hold buttons move granny's hands at `speed` units per second of scaled time; an
// exercise is both limits touched; success once both sides have three.

#include "minigames/tharapysystem.h"
#include "tests/missions/MissionWorld.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

class TherapyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m.addLevelManager();
        GameObject& granny = m.object("Granny");
        GameObject& panel = m.object("TherapyPanel");
        therapy = panel.addComponent<tharapysystem>();
        therapy->left_hands = &m.object("LeftHand", &granny);
        therapy->right_hands = &m.object("RightHand", &granny);
        therapy->upper_limit = 0.5f;
        therapy->lower_limit = -0.5f;
        therapy->speed = 3; // units per second: a limit to the other in 1/3 s
        therapy->lefttext = &m.label("LeftCount", &panel);
        therapy->righttext = &m.label("RightCount", &panel);
        m.frames(1);
    }
    float leftY() const { return therapy->left_hands->transform().localPosition().y; }
    float rightY() const { return therapy->right_hands->transform().localPosition().y; }

    /// One full exercise of a side: up to the upper limit, then down to the lower one.
    void exercise(bool left) {
        left ? therapy->left_press_up() : therapy->right_press_up();
        m.run(0.5f);
        left ? therapy->left_release_up() : therapy->right_release_up();
        left ? therapy->left_press_down() : therapy->right_press_down();
        m.run(0.5f);
        left ? therapy->left_release_down() : therapy->right_release_down();
        m.frames(1);
    }
    [[nodiscard]] bool successScheduled() const { return m.director->isInvoking("Success"); }

    test::MissionWorld m;
    tharapysystem* therapy = nullptr;
};

TEST_F(TherapyTest, StartFindsTheDirector) { EXPECT_EQ(therapy->lm.get(), m.director); }

TEST_F(TherapyTest, HeldButtonMovesAtSpeedOfScaledTimeAndStopsPastItsLimit) {
    therapy->left_press_up();
    m.frames(6); // 0.1 s
    EXPECT_NEAR(leftY(), 0.3f, 1e-4f);
    EXPECT_FLOAT_EQ(rightY(), 0);
    m.run(1);
    EXPECT_TRUE(therapy->left_up_reached);
    EXPECT_GE(leftY(), 0.5f);
    EXPECT_LT(leftY(), 0.5f + 3.0f / 60 + 1e-4f); // at most one step past the limit
    // Time stopped (a popup): the hand stands still even while held.
    const float y = leftY();
    m.world.setTimeScale(0);
    therapy->left_release_up();
    therapy->left_press_down();
    m.frames(10);
    EXPECT_FLOAT_EQ(leftY(), y);
}

TEST_F(TherapyTest, BothHandsMoveTogetherAndAnyReleaseStopsBoth) {
    therapy->left_press_up();
    therapy->right_press_up();
    m.frames(6);
    EXPECT_NEAR(leftY(), 0.3f, 1e-4f);
    EXPECT_NEAR(rightY(), 0.3f, 1e-4f);
    therapy->right_release_up();
    m.frames(6);
    EXPECT_NEAR(leftY(), 0.3f, 1e-4f); // the left button is still held, but the gate is closed
    EXPECT_TRUE(therapy->b_leftpress_up);
    therapy->right_press_down(); // any press opens the gate again: left goes up, right goes down
    m.frames(2);
    EXPECT_NEAR(leftY(), 0.4f, 1e-4f);
    EXPECT_NEAR(rightY(), 0.2f, 1e-4f);
}

TEST_F(TherapyTest, AnExerciseCountsOnceWhicheverLimitComesFirst) {
    // Down first, then up; the count is taken at the start of the next frame.
    therapy->left_press_down();
    m.run(0.5f);
    therapy->left_release_down();
    therapy->left_press_down(); // touching the same limit again counts nothing more
    m.run(0.2f);
    therapy->left_release_down();
    EXPECT_EQ(therapy->leftcounter, 0);
    therapy->left_press_up();
    m.run(0.5f);
    therapy->left_release_up();
    m.frames(1);
    EXPECT_EQ(therapy->leftcounter, 1);
    EXPECT_EQ(therapy->lefttext->text, "1");
    EXPECT_FALSE(therapy->left_up_reached);
    EXPECT_FALSE(therapy->left_down_reached);
    EXPECT_EQ(therapy->rightcounter, 0);
}

TEST_F(TherapyTest, ThreeOnEachSideAsksForSuccessOnceAfterOneSecond) {
    for (int i = 0; i < 3; ++i) exercise(true);
    for (int i = 0; i < 2; ++i) exercise(false);
    EXPECT_FALSE(successScheduled());
    exercise(false);
    EXPECT_EQ(therapy->rightcounter, 3);
    EXPECT_TRUE(therapy->successAsked());
    // Further exercises go on counting and never ask again.
    exercise(true);
    EXPECT_EQ(therapy->leftcounter, 4);
    m.run(3);
    EXPECT_TRUE(Utiltiy::LevelState::levelCleared());
}

TEST_F(TherapyTest, ASideThatGoesPastThreeFirstStillWins) {
    for (int i = 0; i < 5; ++i) exercise(true);
    EXPECT_EQ(therapy->leftcounter, 5);
    for (int i = 0; i < 3; ++i) exercise(false);
    EXPECT_TRUE(therapy->successAsked());
}

TEST_F(TherapyTest, BothSidesCountedInTheSameFrameAskOnce) {
    for (int i = 0; i < 2; ++i) exercise(true);
    for (int i = 0; i < 2; ++i) exercise(false);
    therapy->left_up_reached = therapy->left_down_reached = true;
    therapy->right_up_reached = therapy->right_down_reached = true;
    m.frames(1);
    EXPECT_EQ(therapy->leftcounter, 3);
    EXPECT_EQ(therapy->rightcounter, 3);
    EXPECT_TRUE(therapy->successAsked());
    m.run(0.95f);
    EXPECT_TRUE(successScheduled());
    m.run(0.1f);
    EXPECT_FALSE(successScheduled()); // Success ran after one second
}

TEST_F(TherapyTest, HandlersLogPressedAndRightUpLogsItsStep) {
    m.logs.clear();
    therapy->right_press_up();
    m.frames(1);
    therapy->right_release_up();
    EXPECT_EQ(m.countLog("pressed"), 2);
    EXPECT_EQ(m.countEvents({{"type", "therapy_press"}, {"arm", "right"}, {"direction", "up"}, {"down", true}}), 1);
    EXPECT_EQ(m.countEvents({{"type", "therapy_press"}, {"arm", "right"}, {"direction", "up"}, {"down", false}}), 1);
    EXPECT_EQ(m.countEvents({{"type", "therapy_press"}}), 2);
    EXPECT_EQ(m.countLog("right up"), 1);
}

} // namespace
} // namespace pw
