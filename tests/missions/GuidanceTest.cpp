// The guidance rules (objective line, instruction bar, guide arrow), and the level director's
// side of them: which step is current, where the arrow points, where the search task is offered.

#include "missions/Guidance.h"
#include "missions/MissionGuide.h"
#include "player/VehicleCamera.h"
#include "tests/missions/MissionWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pw {
namespace {

using Utiltiy::LevelState;

TEST(Guidance, EachMissionStepHasItsObjectiveAndNothingPastTheLast) {
    struct Case {
        int mission, step;
        bool searching;
        std::string_view expected;
    };
    const Case cases[] = {
        {1, 0, false, "Walk to the car and get in"},
        {1, 1, false, "Drive to granny's old home"},
        {1, 2, false, "Drive granny back home"},
        {1, 3, false, ""}, // after the drop-off: the success sequence follows
        {1, 0, true, "Hide under the furniture when granny comes"},
        {2, 0, false, "Push granny's wheelchair to her room"},
        {2, 0, true, "Push granny's wheelchair to her room"}, // the search belongs to mission 1
        {3, 0, false, "Take the fruit tray in the kitchen"},
        {3, 3, false, "Bring the pastry to your child"},
        {3, 4, false, ""},
        {4, 0, false, "Hold up and down to move granny's arms"},
        {5, 0, false, "Answer the children's questions"},
        {0, 0, false, ""}, // no mission set up (past the last one)
        {6, 0, false, ""},
        {3, -1, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guidance::objective(c.mission, c.step, c.searching), c.expected) << c.mission << "/" << c.step << "/" << c.searching;
}

TEST(Guidance, ArrowAndInstructionBarShowOnlyWithSomethingToSay) {
    EXPECT_TRUE(guidance::arrowShown(true, true, false));
    EXPECT_FALSE(guidance::arrowShown(false, true, false)); // not wanted (arrived at a level-end point)
    EXPECT_FALSE(guidance::arrowShown(true, false, false)); // goal not in play
    EXPECT_FALSE(guidance::arrowShown(true, true, true));   // mission over

    EXPECT_TRUE(guidance::instructionShown("Find the ball in the room beaware of granny", false));
    EXPECT_FALSE(guidance::instructionShown("", false));
    EXPECT_FALSE(guidance::instructionShown(" ", false)); // mission 2's set-up writes a space
    EXPECT_FALSE(guidance::instructionShown("words", true));
}

TEST(Guidance, HeadingPointsAlongTheGroundFromPlayerToGoal) {
    struct Case {
        Vec3 to;
        float degrees;
    };
    const Vec3 from{2, 0, 3};
    for (const Case& c : {Case{{2, 5, 10}, 0}, Case{{9, 0, 3}, 90}, Case{{2, -1, -4}, 180}, Case{{-5, 0, 3}, 270}, Case{{4, 0, 5}, 45}}) {
        auto heading = guidance::headingTowards(from, c.to);
        ASSERT_TRUE(heading.has_value());
        EXPECT_NEAR(*heading, c.degrees, 1e-3) << c.to.x << "," << c.to.z;
        // The arrow's +Z turned by the heading lies along the way to the goal.
        const Vec3 forward = eulerToQuat({0, *heading, 0}) * kForward;
        const Vec3 way = glm::normalize(Vec3{c.to.x - from.x, 0, c.to.z - from.z});
        EXPECT_NEAR(glm::dot(forward, way), 1, 1e-4);
    }
    EXPECT_FALSE(guidance::headingTowards(from, {2, 4, 3}).has_value()); // straight above
}

class DirectorGuidance : public ::testing::Test {
protected:
    void SetUp() override {
        m.build();
        follow = m.director->m_PlayerCamera->addComponent<Stand>();
        for (const char* name : {"CarGoal", "PickUpPoint", "DropOffPoint"}) m.director->m_l1_goals.push_back(&m.object(name));
        m.director->m_l3_goals = {&m.object("Tray1"), &m.object("Granny"), &m.object("Tray2"), &m.object("Boy")};
        m.director->m_searchOffer = &m.object("FindTheBall", nullptr, false);
        m.director->m_searchGoal = &m.object("Ball", nullptr, false);
        m.frames(1);
    }
    /// The follow camera without its behaviour: only its target matters here.
    class Stand : public Utiltiy::VehicleCamera {
    public:
        void start() override {}
        void lateUpdate() override {}
    };
    [[nodiscard]] std::string target() const {
        GameObject* t = LevelState::arrowtarget.get();
        return t ? t->name() : "none";
    }
    test::MissionWorld m{9};
    Stand* follow = nullptr;
};

TEST_F(DirectorGuidance, MissionOneOffersTheSearchOnlyUntilTheDriveAndPointsAtEachStepsGoal) {
    LevelState::CurrentLevel = 1;
    LevelState::ArrowNotNeeded(); // left so by the mission before (its success)
    m.director->LevelOne();
    EXPECT_TRUE(m.active("FindTheBall"));
    EXPECT_FALSE(LevelState::isArrowNeeded()); // the set-up leaves the flag as the previous mission left it
    EXPECT_EQ(m.director->guideStep(), 0);
    EXPECT_EQ(target(), "CarGoal");
    m.director->startGuidance(); // the start popup closed
    EXPECT_TRUE(LevelState::isArrowNeeded());
    LevelState::ArrowNotNeeded(); // the car goal reached
    m.director->firsttrigger(1);
    EXPECT_TRUE(LevelState::isArrowNeeded());
    EXPECT_FALSE(m.active("FindTheBall"));
    EXPECT_EQ(target(), "PickUpPoint");
    m.director->firsttrigger(2);
    EXPECT_EQ(target(), "DropOffPoint");
    m.director->firsttrigger(3);
    EXPECT_EQ(m.director->guideStep(), 3);
    EXPECT_EQ(target(), "none");
    EXPECT_FALSE(m.active("Ball"));
}

TEST_F(DirectorGuidance, TheSearchTaskBringsTheBallIntoPlayAndPointsAtIt) {
    LevelState::CurrentLevel = 1;
    m.director->LevelOne();
    m.store->setInt("Tutorial", 1);
    m.director->Tutorial();
    m.frames(1);
    EXPECT_TRUE(m.director->searching());
    EXPECT_TRUE(m.active("Ball"));
    EXPECT_FALSE(m.active("FindTheBall"));
    EXPECT_EQ(target(), "Ball");
    EXPECT_EQ(guidance::objective(LevelState::CurrentLevel, m.director->guideStep(), m.director->searching()),
              "Hide under the furniture when granny comes");
}

TEST_F(DirectorGuidance, OtherMissionsOfferNoSearchAndTheTherapyAndLessonsHaveNoArrowGoal) {
    for (int mission : {2, 3, 4, 5}) {
        LevelState::CurrentLevel = mission;
        LevelState::arrowtarget = m.director->m_l1_goals[0];
        switch (mission) {
        case 2: m.director->LevelTwo(); break;
        case 3: m.director->LevelThree(); break;
        case 4: m.director->LevelFour(); break;
        default: m.director->LevelFive(); break;
        }
        EXPECT_FALSE(m.active("FindTheBall")) << mission;
        EXPECT_EQ(target(), mission == 3 ? "Tray1" : "none") << mission; // mission 2 has no goals in this scene
        LevelState::ArrowNotNeeded();
        m.director->startGuidance();
        EXPECT_EQ(LevelState::isArrowNeeded(), mission == 3) << mission; // no goal, no arrow wanted
    }
    LevelState::CurrentLevel = 3;
    m.director->firsttrigger(3);
    EXPECT_EQ(target(), "Boy");
}

TEST_F(DirectorGuidance, TheActivePlayerIsTheFollowCamerasTargetElseTheGroundPlayer) {
    GameObject& car = m.object("Car");
    follow->target = &car;
    EXPECT_EQ(m.director->activePlayer(), &car);
    car.setActive(false);
    EXPECT_EQ(m.director->activePlayer(), m.director->m_groundPlayer.get());
    m.director->m_groundPlayer->setActive(false);
    EXPECT_EQ(m.director->activePlayer(), nullptr);
}

TEST_F(DirectorGuidance, FailureAndSuccessEndTheGuidance) {
    EXPECT_FALSE(m.director->missionOver());
    m.director->TriggerFail();
    EXPECT_TRUE(m.director->missionOver());
    m.reload();
    m.frames(1);
    EXPECT_FALSE(m.director->missionOver());
    m.director->Success();
    EXPECT_TRUE(m.director->missionOver());
}

TEST_F(DirectorGuidance, TheGuideWritesTheObjectiveHidesAnEmptyBarAndLaysTheArrowTowardsTheGoal) {
    GameObject& panel = m.object("ObjectivePanel", nullptr, false);
    Text& line = m.label("ObjectiveText", &panel);
    GameObject& bar = m.object("InsPanel");
    GameObject& arrow = m.object("GuideArrow", nullptr, false);
    auto* guide = m.object("Guidance").addComponent<MissionGuide>();
    guide->objectivePanel = &panel;
    guide->objectiveText = &line;
    guide->instructionPanel = &bar;
    guide->instructionText = m.director->m_InsText;
    guide->arrow = &arrow;
    m.director->m_groundPlayer->transform().setPosition({1, 0, 1});
    follow->target = m.director->m_groundPlayer;
    m.director->m_l1_goals[0]->transform().setPosition({11, 0, 1}); // due +X of the player
    LevelState::CurrentLevel = 1;
    m.director->LevelOne();
    m.director->startGuidance();
    m.frames(1);
    EXPECT_EQ(line.text, "Walk to the car and get in");
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FALSE(bar.activeSelf()); // the set-ups leave the instruction empty
    ASSERT_TRUE(arrow.activeSelf());
    const Vec3 at = arrow.transform().position();
    EXPECT_NEAR(at.x, 1 + guide->arrowAhead, 1e-4);
    EXPECT_NEAR(at.y, guide->arrowHeight, 1e-4);
    EXPECT_NEAR(at.z, 1, 1e-4);
    EXPECT_NEAR(glm::dot(arrow.transform().rotation() * kForward, kRight), 1, 1e-4);

    // Arrived (a level-end point cleared the flag): no arrow; words in the bar show it.
    LevelState::ArrowNotNeeded();
    m.director->m_InsText->setText("You are on foot");
    m.frames(1);
    EXPECT_FALSE(arrow.activeSelf());
    EXPECT_TRUE(bar.activeSelf());
    // The next step's goal is not in play yet: still no arrow, though it is wanted again.
    m.director->m_l1_goals[1]->setActive(false);
    m.director->firsttrigger(1);
    m.frames(1);
    EXPECT_EQ(line.text, "Drive to granny's old home");
    EXPECT_FALSE(arrow.activeSelf());
    m.director->m_l1_goals[1]->setActive(true);
    m.frames(1);
    EXPECT_TRUE(arrow.activeSelf());
    // The success sequence: no objective, no bar, no arrow.
    m.director->Success();
    m.frames(1);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(bar.activeSelf());
    EXPECT_FALSE(arrow.activeSelf());
}

} // namespace
} // namespace pw
