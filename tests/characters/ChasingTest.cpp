// Granny's detection rule, route advance with its halt, the per-mission set-up, and a patrol on
// a real navmesh.

#include "tests/characters/GrannyWorld.h"

#include "platform/kit/Motion.h"
#include "player/dogsactive.h"
#include "util/LevelState.h"

#include <gtest/gtest.h>

namespace pw::test {
namespace {

using Utiltiy::LevelState;
using mode = chasing::mode;

// [SECTION] detection ------------------------------------------------------------------------------

struct DetectionCase {
    // Also becomes the test's name in the suite, so the names must still differ once spaces and
    // punctuation have turned into underscores.
    const char* name;
    float distance;  ///< units between granny and the player
    bool seen;       ///< b_visible
    bool heard;      ///< b_noise_visible
    bool hidden;     ///< the player hid more than 5 s ago
    bool chased;
};

// One instance runs for each row of the table below, each in a GrannyWorld of its own.
class Detection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, ChasesASeenPlayerWithinRangeAndFartherWhenAlsoHeard) {
    const DetectionCase& c = GetParam();
    GrannyWorld w;
    w.addLevelManager();
    hide& player = w.addPlayer({c.distance, 0.5f, 0});
    GameObject& route = w.addRoute("Route", {{-10, 0, 10}, {-10, 0, -10}});
    chasing& granny = w.addGranny({0, 0.5f, 0});
    granny.waypoint = &route;
    // She begins on her route, so a change to the chase has to come from the detection rule.
    granny.modee = mode::waypoint;
    // Lets the start-up and the first updates pass before the player's flags are touched.
    w.frames(2);
    if (c.hidden) {
        player.hideunder();
        // 5.2 s is just over the 5 s after which the player counts as hidden.
        w.run(5.2f);
    }
    // The flags are written by hand after any hiding, so the row's values are in place for the
    // frames that follow, whatever the earlier frames left in them.
    player.b_visible = c.seen;
    player.b_noise_visible = c.heard;
    w.frames(2);
    // Comparing the mode with the expected flag lets one line check both the rows that chase and
    // those that do not.
    EXPECT_EQ(granny.modee == mode::chase, c.chased) << c.name;
    if (c.chased) {
        EXPECT_EQ(granny.currentTarget.get(), &player.gameObject());
        EXPECT_EQ(granny.script, chasing::other_script::normal);
    } else {
        EXPECT_NE(granny.currentTarget.get(), &player.gameObject());
    }
}

// The rows close in on the rule from both sides: sight alone is enough at 14.5 units but not at
// 40, sight with noise is enough at 40 but not at 70, and noise alone is not enough even at 10.
INSTANTIATE_TEST_SUITE_P(Table, Detection,
                         ::testing::Values(DetectionCase{"seen near", 10, true, false, false, true},
                                           DetectionCase{"seen at the edge", 14.5f, true, false, false, true},
                                           DetectionCase{"seen far, not heard", 40, true, false, false, false},
                                           DetectionCase{"seen far and heard", 40, true, true, false, true},
                                           DetectionCase{"seen and heard beyond 65", 70, true, true, false, false},
                                           DetectionCase{"heard only, near", 10, false, true, false, false},
                                           DetectionCase{"neither, near", 3, false, false, false, false},
                                           DetectionCase{"hidden, near", 3, false, false, true, false}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "seen far, not heard" becomes "seen_far__not_heard". The cast
                             // matters because isalnum is undefined for negative char values.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Chasing, GivesUpWhenThePlayerIsNoLongerSeenAndResumesAfterTheSavedPoint) {
    GrannyWorld w;
    w.addLevelManager();
    hide& player = w.addPlayer({5, 0.5f, 0});
    GameObject& route = w.addRoute("Route", {{-10, 0, 10}, {-10, 0, -10}, {10, 0, -10}});
    chasing& granny = w.addGranny({0, 0.5f, 0});
    granny.waypoint = &route;
    granny.modee = mode::waypoint;
    w.frames(2);
    player.b_visible = true;
    w.frames(2);
    // An assertion, not an expectation: giving up means nothing unless the chase has begun.
    ASSERT_EQ(granny.modee, mode::chase);
    player.b_visible = false;
    w.frames(1);
    EXPECT_EQ(granny.modee, mode::waypoint);
    EXPECT_EQ(granny.script, chasing::other_script::none);
    // She was on her way to point 0 when the chase began. That index is kept in lastpoint, so she
    // resumes at 0 + 1, the route's second point, which the next check confirms.
    EXPECT_EQ(granny.waypointNum, chasing::lastpoint + 1);
    EXPECT_EQ(granny.currentTarget.get(), &route.transform().child(1).gameObject());
}

TEST(Chasing, AGroundPlayerThatIsGoneIsNeitherSeenNorHeard) {
    GrannyWorld w;
    w.addLevelManager();
    hide& player = w.addPlayer({3, 0.5f, 0});
    GameObject& route = w.addRoute("Route", {{-10, 0, 10}, {-10, 0, -10}});
    chasing& granny = w.addGranny({0, 0.5f, 0});
    granny.waypoint = &route;
    w.frames(2);
    player.b_visible = true;
    w.frames(2);
    ASSERT_EQ(granny.modee, mode::chase);
    // Destroyed in the middle of the chase, so granny and the director both have to cope with a
    // target that vanishes between frames.
    w.world.destroy(player.gameObject());
    w.frames(3);
    // The director's reference must read as empty once the player's object is destroyed.
    EXPECT_FALSE(w.director->m_groundPlayer);
    EXPECT_EQ(granny.modee, mode::waypoint);
    w.world.destroy(w.director->gameObject());
    w.frames(3); // no director at all: still no crash, still on the route
    EXPECT_EQ(granny.modee, mode::waypoint);
}

// Only Moving may start the chase; the other three states are there to show that they leave both
// granny and the AI as they were.
TEST(Chasing, TheMonsterAisFollowStateSwitchesGrannyToTheChase) {
    struct Case {
        FollowState state;
        bool chases;
    } cases[] = {{FollowState::Moving, true}, {FollowState::Idle, false}, {FollowState::Patrol, false}, {FollowState::Pausing, false}};
    for (const Case& c : cases) {
        // A new world for each state keeps the mode and the AI of one case from reaching the next.
        GrannyWorld w;
        w.addLevelManager();
        // At 40 units sight alone does not start a chase, as the detection table shows, so the
        // chase in the Moving case comes from the follow state.
        hide& player = w.addPlayer({40, 0.5f, 0});
        GameObject& route = w.addRoute("Route", {{-10, 0, 10}, {-10, 0, -10}});
        chasing& granny = w.addGranny({0, 0.5f, 0});
        granny.waypoint = &route;
        granny.modee = mode::waypoint;
        granny.destination_target = &player.gameObject();
        auto* ai = granny.gameObject().addComponent<AIsetC>();
        w.frames(2);
        granny.script = chasing::other_script::RPG;
        // Set after the settling frames and followed by a single frame, so the checks below see
        // the effect of one update.
        ai->followState = c.state;
        w.frames(1);
        // Added to each message, since a failure inside the loop would not otherwise tell which
        // state it belongs to.
        const std::string what = enumName(c.state);
        EXPECT_EQ(granny.modee == mode::chase, c.chases) << what;
        // The Moving state is used up by the switch: it turns into Pausing and the range drops to
        // 6. In the other cases the state stays and the range remains 15.
        EXPECT_EQ(ai->followState, c.chases ? FollowState::Pausing : c.state) << what;
        EXPECT_FLOAT_EQ(ai->detectRange, c.chases ? 6.0f : 15.0f) << what;
        if (c.chases) {
            EXPECT_EQ(granny.currentTarget.get(), &player.gameObject()) << what;
        }
    }
}

// [SECTION] route advance --------------------------------------------------------------------------

TEST(ChasingRoute, HaltsThreeSecondsAtEachPointAndLoopsThroughTheLast) {
    GrannyWorld w;
    w.addLevelManager();
    GameObject& route = w.addRoute("Route", {{-10, 0, 10}, {-10, 0, -10}, {10, 0, -10}});
    chasing& granny = w.addGranny({0, 0.5f, 0});
    granny.waypoint = &route;
    granny.modee = mode::waypoint;
    w.frames(1);
    // lastwaypoint is the index of the last point and not the count, so three points give 2.
    ASSERT_EQ(granny.lastwaypoint, 2);
    ASSERT_EQ(granny.currentTarget.get(), &route.transform().child(0).gameObject());

    // Starting from point 0, four arrivals cover each step of the route, the wrap from 2 back to
    // 0, and the first step after the wrap.
    const int expected[] = {1, 2, 0, 1};
    for (int next : expected) {
        // Taken before the contact, because waypointNum can change while she is still halted; the
        // patrol test below allows for a -1 there.
        const int reached = granny.waypointNum;
        // The contact is sent by hand, so the test covers the halt and the advance without any
        // walking.
        w.world.sendTriggerEnter(granny.gameObject(), GrannyWorld::pointVolume(route, reached));
        // The two runs bracket the 3 s halt: at 2.9 s she must still be aimed at the point she
        // reached, and at 3.1 s at the next one.
        w.run(2.9f);
        EXPECT_EQ(granny.currentTarget.get(), &route.transform().child(std::size_t(reached)).gameObject())
            << "left point " << reached << " before the halt ended";
        w.run(0.2f);
        EXPECT_EQ(granny.waypointNum, next);
        EXPECT_EQ(granny.currentTarget.get(), &route.transform().child(std::size_t(next)).gameObject());
    }
    // One reached and one changed event for each of the four arrivals, so neither is repeated
    // during a halt.
    EXPECT_EQ(w.countEvents({{"type", "waypoint"}, {"step", "reached"}}), 4);
    EXPECT_EQ(w.countEvents({{"type", "waypoint"}, {"step", "changed"}}), 4);
}

TEST(ChasingRoute, RepeatedContactsAndACarriedLastpointStayWithinTheRoute) {
    GrannyWorld w;
    w.addLevelManager();
    GameObject& route = w.addRoute("Route", {{-10, 0, 10}, {-10, 0, -10}, {10, 0, -10}});
    chasing& granny = w.addGranny({0, 0.5f, 0});
    granny.waypoint = &route;
    granny.modee = mode::waypoint;
    w.frames(1);
    granny.waypointNum = 1;
    // Four contacts with the same point arrive within one halt. However many advances they cause,
    // the index must stay within 0 to 2 and agree with the target.
    for (int i = 0; i < 4; ++i) w.world.sendTriggerEnter(granny.gameObject(), GrannyWorld::pointVolume(route, 1));
    w.run(3.2f);
    EXPECT_GE(granny.waypointNum, 0);
    EXPECT_LE(granny.waypointNum, 2);
    EXPECT_EQ(granny.currentTarget.get(), &route.transform().child(std::size_t(granny.waypointNum)).gameObject());

    // A lastpoint left by a longer route of an earlier mission.
    chasing::lastpoint = 7;
    // Resuming after 7 would ask for point 8 of a route with three points, so the index has to be
    // brought back into range.
    granny.again_to_waypoint_normal();
    // Asserted because the next line goes through currentTarget and would crash on an empty one.
    ASSERT_TRUE(granny.currentTarget);
    EXPECT_EQ(granny.currentTarget->transform().parent(), &route.transform());
    EXPECT_EQ(granny.currentTarget.get(), &route.transform().child(std::size_t(granny.waypointNum)).gameObject());
}

TEST(ChasingRoute, NoRouteLogsAndLeavesNoTargetButDetectionStillWorks) {
    GrannyWorld w;
    w.addLevelManager();
    hide& player = w.addPlayer({4, 0.5f, 0});
    chasing& granny = w.addGranny({0, 0.5f, 0});
    w.frames(2);
    // At least one line, since the message may be logged more than once over the two frames.
    EXPECT_GE(w.countLog("Please assign a waypoint"), 1);
    EXPECT_FALSE(granny.currentTarget);
    // The player is 4 units away, well within the range where sight alone starts a chase, so the
    // missing route is the only thing out of the ordinary.
    player.b_visible = true;
    w.frames(1);
    EXPECT_EQ(granny.modee, mode::chase);
    player.b_visible = false;
    w.frames(1); // back to a route that does not exist: no target, no crash
    EXPECT_EQ(granny.modee, mode::waypoint);
    EXPECT_FALSE(granny.currentTarget);
}

TEST(ChasingRoute, TheDogOperationLeavesTheTargetEmptyWithALogLine) {
    GrannyWorld w;
    w.addLevelManager();
    chasing& granny = w.addGranny({0, 0.5f, 0}, true);
    w.frames(1);
    granny.waypoint_to_chase_norma();
    EXPECT_EQ(granny.modee, mode::chase);
    EXPECT_FALSE(granny.currentTarget);
    // The mode still becomes chase, but with nothing to go after her navigation agent must be
    // switched off.
    EXPECT_FALSE(granny.nv->enabled());
    EXPECT_EQ(w.countLog("chasing Granny: no dog to chase (dogsactive.germanshepherds is not set)"), 1);
}

TEST(ChasingRoute, TheDogOperationGoesAfterTheDogOfTheScenesDogSetUp) {
    GrannyWorld w;
    w.addLevelManager();
    GameObject& dog = w.world.createObject("GermanShepherd");
    dog.transform().setPosition({4, 0.5f, 4});
    // The dog set-up sits on an object of its own and granny is given no reference to it, so the
    // operation has to find it in the scene.
    w.world.createObject("Animals").addComponent<dogsactive>()->germanshepherds = &dog;
    chasing& granny = w.addGranny({0, 0.5f, 0}, true);
    w.frames(1);
    granny.waypoint_to_chase_norma();
    EXPECT_EQ(granny.modee, mode::chase);
    EXPECT_EQ(granny.currentTarget.get(), &dog);
    // The same message that the test before expects once must not appear when a dog is set.
    EXPECT_EQ(w.countLog("chasing Granny: no dog to chase (dogsactive.germanshepherds is not set)"), 0);
}

// [SECTION] per-mission set-up ---------------------------------------------------------------------

struct SetUpCase {
    // The mission number, which for missions 1 to 5 is one more than the index of its route.
    int currentLevel;
    int route; ///< -1: none
    bool bag;
};

class EnemyManagerSetUp : public ::testing::TestWithParam<SetUpCase> {};

TEST_P(EnemyManagerSetUp, AssignsTheMissionsRouteBeforeGrannyStarts) {
    const SetUpCase& c = GetParam();
    GrannyWorld w;
    w.addLevelManager();
    // Set before the first frame, because the set-up reads it when the scene starts.
    LevelState::CurrentLevel = c.currentLevel;
    std::vector<GameObject*> routes;
    for (int i = 0; i < 5; ++i) {
        // Two points per route make the expected lastwaypoint 1. The formatted name is a temporary
        // that lives until the end of this statement, long enough for the call.
        routes.push_back(&w.addRoute(fmt::format("Route{}", i).c_str(), {{float(i), 0, 5}, {float(i), 0, -5}}));
        // Switched off here, so that finding the route active later proves that the set-up
        // switched it on.
        routes.back()->setActive(false);
    }
    // Granny first in the scene: the execution order still puts her set-up before her start.
    chasing& granny = w.addGranny({0, 0.5f, 0});
    granny.modee = mode::waypoint;
    GameObject& bag = w.object("Bag");
    auto* em = w.object("EnemyManager").addComponent<enemymanager>();
    em->enemy = &granny.gameObject();
    em->player_bag = &bag;
    for (GameObject* r : routes) em->level_waypoints.emplace_back(r);
    // A single frame has to hold both the route assignment and granny's start; in the wrong order
    // she would start without a route.
    w.frames(1);
    EXPECT_EQ(bag.activeSelf(), c.bag);
    if (c.route < 0) {
        EXPECT_FALSE(granny.waypoint);
        EXPECT_GE(w.countLog("Please assign a waypoint"), 1);
    } else {
        EXPECT_EQ(granny.waypoint.get(), routes[std::size_t(c.route)]);
        EXPECT_TRUE(routes[std::size_t(c.route)]->activeSelf());
        EXPECT_EQ(granny.lastwaypoint, 1);
        EXPECT_EQ(granny.currentTarget.get(), &routes[std::size_t(c.route)]->transform().child(0).gameObject());
    }
}

// Missions 1 to 5 take routes 0 to 4, while 0 and 6 on either side take none. The bag shows from
// mission 4 on, including 6, so it does not depend on there being a route.
INSTANTIATE_TEST_SUITE_P(Missions, EnemyManagerSetUp,
                         ::testing::Values(SetUpCase{0, -1, false}, SetUpCase{1, 0, false}, SetUpCase{2, 1, false},
                                           SetUpCase{3, 2, false}, SetUpCase{4, 3, true}, SetUpCase{5, 4, true},
                                           SetUpCase{6, -1, true}));

TEST(EnemyManager, GrannyStartPositionsOnlyInMissionsFourAndFive) {
    // Mission 3 is the control: she must stay at x = 1, where she was put.
    for (int mission : {3, 4, 5}) {
        GrannyWorld w;
        LevelState::CurrentLevel = mission;
        GameObject& granny = w.object("Granny");
        granny.transform().setPosition({1, 0, 1});
        GameObject& p4 = w.object("P4");
        p4.transform().setPosition({4, 0, 4});
        GameObject& p5 = w.object("P5");
        p5.transform().setPosition({5, 0, 5});
        auto* em = w.object("EnemyManager").addComponent<enemymanager>();
        em->enemy = &granny;
        em->granny_positions = {Ref<GameObject>(p4), Ref<GameObject>(p5)};
        // Called directly and without running a frame, so any move comes from this call alone.
        em->setgrannypositions();
        // Each place has its own x, so this one coordinate tells which position was used: the
        // first entry for mission 4, the second for mission 5.
        const float expected = mission == 4 ? 4.f : mission == 5 ? 5.f : 1.f;
        EXPECT_FLOAT_EQ(granny.transform().position().x, expected) << "mission " << mission;
    }
}

// [SECTION] patrol on the navmesh ------------------------------------------------------------------

TEST(ChasingPatrol, WalksTheRouteOnTheNavmeshAndStandsAtEachPoint) {
    GrannyWorld w;
    w.addLevelManager();
    w.box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    GameObject& route = w.addRoute("Route", {{-6, 0.5f, 6}, {6, 0.5f, 6}, {6, 0.5f, -6}});
    chasing& granny = w.addGranny({-6, 0, -6}, true);
    granny.waypoint = &route;
    granny.modee = mode::waypoint;
    granny.gameObject().getComponent<NavAgent>()->stoppingDistance = 0.3f;
    std::vector<int> reached;
    int lastReached = 0;
    // 2400 frames of 1/60 s make 40 s. The three legs are 12 units each, and two halts of 3 s fall
    // before the third arrival, so she has about 34 s to walk 36 units.
    for (int frame = 0; frame < 60 * 40; ++frame) {
        w.world.frame(1.0f / 60);
        // Counted after every frame, so the index is read in the same frame in which a new arrival
        // shows up.
        const int arrivals = w.countEvents({{"type", "waypoint"}, {"step", "reached"}});
        if (arrivals != lastReached) {
            // On reaching the last point waypointNum is already -1, ready to wrap to 0, so -1 is
            // recorded as the last index, here 2.
            reached.push_back(granny.waypointNum == -1 ? granny.lastwaypoint : granny.waypointNum);
            lastReached = arrivals;
        }
    }
    // Guards the three lookups below; more arrivals are fine, since she may set off on a second
    // round.
    ASSERT_GE(reached.size(), 3u);
    EXPECT_EQ(reached[0], 0);
    EXPECT_EQ(reached[1], 1);
    EXPECT_EQ(reached[2], 2);
}

} // namespace
} // namespace pw::test
