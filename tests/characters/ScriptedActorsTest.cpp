// The town's scripted actors: the traffic and chasing cars (VehicleAIMotor), the principal who
// walks up and points (PrincipalMotor) and the route destinations (PointsAndDestinations).

#include "tests/characters/GrannyWorld.h"

#include "characters/PatrolRoute.h"
#include "characters/PointsAndDestinations.h"
#include "characters/PrincipalMotor.h"
#include "characters/VehicleAIMotor.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/StartCalls.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pw::test {
namespace {

// Looks for the text anywhere inside a log line, so a test quotes just the telling part of a
// message and does not depend on any prefix or on the order of the logs.
bool logged(const MissionWorld& w, std::string_view part) {
    return std::any_of(w.logs.begin(), w.logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

/// The granny test world with a 120 x 120 floor for the navmesh and helpers for the actors.
struct Town : GrannyWorld {
    // Centred half a unit down and one unit thick, the floor has its top at y 0, the height at
    // which the tests place cars and people.
    Town() { box("Floor", {0, -0.5f, 0}, {120, 1, 120}); }

    // The tag matters more than the name here: it is what a motor searches for when its own player
    // field was left unset.
    GameObject& player(Vec3 at) {
        GameObject& p = object("Player");
        p.setTag("Player");
        p.transform().setPosition(at);
        return p;
    }
    /// A car with its agent (and a route when given points) and its "Radius" child, switched off.
    VehicleAIMotor& car(const char* name, Vec3 at, std::vector<Vec3> route = {}) {
        GameObject& c = object(name);
        c.transform().setPosition(at);
        auto* agent = c.addComponent<NavAgent>();
        // Cruising values for a car. They differ from the 10 and 10 that a chaser drops to near
        // its player, so the slowdown shows up in the numbers.
        agent->speed = 8;
        agent->acceleration = 25;
        agent->radius = 0.8f;
        if (!route.empty()) c.addComponent<NavigationAI::PatrolRoute>()->patrolPoints = std::move(route);
        auto* m = c.addComponent<VehicleAIMotor>();
        // Derived from the component rather than passed in, so a car given points drives its route
        // and a car given none chases.
        m->waypoint = c.getComponent<NavigationAI::PatrolRoute>() != nullptr;
        // Created inactive, so a test can tell that the motor switched it on.
        m->Radius = &object(std::string(name) + "Radius", &c, false);
        return *m;
    }
};

// Ignores height, because some players stand above the road and the distances checked here are
// measured along the ground.
float flatDistance(Vec3 a, Vec3 b) { return glm::distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

// [SECTION] VehicleAIMotor ---------------------------------------------------------------------

TEST(VehicleAIMotor, ParkedUntilThreeSecondsAfterStartDelayThenDrivesItsLoopInOrder) {
    Town w;
    const std::vector<Vec3> loop{{0, 0, 0}, {20, 0, 0}, {20, 0, 20}, {0, 0, 20}};
    VehicleAIMotor& m = w.car("Taxi", {0, 0, 0}, loop);
    auto* route = m.getComponent<NavigationAI::PatrolRoute>();
    // Lets the components start first. The motor's own start parks the car, and the delay is meant
    // to end that parking.
    w.frames(2);
    m.StartDelay();
    // This run and the next bracket the three second wait: nothing may have happened at 2.9 s, and
    // by 3.05 s the motor must have started exactly once.
    w.run(2.9f);
    EXPECT_LT(flatDistance(m.transform().position(), {0, 0, 0}), 0.01f) << "parked while waiting";
    EXPECT_FALSE(m.agent->enabled());
    EXPECT_FALSE(m.Radius->activeSelf());
    EXPECT_EQ(w.countEvents({{"type", "motor_start"}}), 0);

    w.run(0.15f);
    ASSERT_EQ(w.countEvents({{"type", "motor_start"}, {"by", "Taxi"}, {"mode", "route"}}), 1);
    EXPECT_TRUE(m.agent->enabled());
    EXPECT_TRUE(m.Radius->activeSelf());
    EXPECT_FALSE(m.Startchase);

    // It drives the loop in its order and round again.
    std::vector<Vec3> visited;
    // Notes the route's destination whenever it changes, until six have been seen. The frame limit
    // keeps a car that is stuck from hanging the test; the size check after the loop then reports
    // it.
    for (int i = 0; i < 60 * 30 && visited.size() < 6; ++i) {
        if (visited.empty() || visited.back() != route->destination) visited.push_back(route->destination);
        w.frames(1);
    }
    ASSERT_GE(visited.size(), 6u);
    // The car starts on point 0, so the expected indices are 1, 2, 3, 0, 1, 2. Six visits are
    // enough to go past the wrap from the last point to the first and show that the order holds
    // afterwards.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(visited[i], loop[(i + 1) % 4]) << "visit " << i << " (it stood on the first point)";
}

TEST(VehicleAIMotor, ChaseStartsOnTheSetPlayerOrTheTaggedOneAndStaysParkedWithoutAny) {
    struct Case {
        const char* what;
        bool setField, tagged;
        bool chases;
    };
    // The field case leaves the object untagged and the tag case leaves the field empty, so each
    // way of finding the player is proved without help from the other.
    for (const Case c : {Case{"field set", true, false, true}, Case{"found by tag", false, true, true},
                         Case{"nobody", false, false, false}}) {
        SCOPED_TRACE(c.what);
        Town w;
        GameObject& p = w.object("Walker");
        // The height matters: aiming straight at a target 3 units up would tilt the car, which the
        // check on the forward vector's y would catch.
        p.transform().setPosition({30, 3, 0}); // on a terrace above the road
        if (c.tagged) p.setTag("Player");
        VehicleAIMotor& m = w.car("Chaser", {0, 0, 0});
        if (c.setField) m.player = &p;
        w.frames(1);
        m.StartWorking();
        EXPECT_EQ(m.Startchase, c.chases);
        EXPECT_EQ(m.agent->enabled(), c.chases) << "the agent drives whichever way the player was found";
        // Checked in all three cases: the Radius child comes on even when there is nobody to
        // chase.
        EXPECT_TRUE(m.Radius->activeSelf());
        if (c.chases) {
            // In the tag case the field started empty, so this also shows that the motor stores
            // the player it found.
            EXPECT_EQ(m.player.get(), &p);
            EXPECT_GT(m.transform().forward().x, 0.99f) << "faces the player";
            EXPECT_NEAR(m.transform().forward().y, 0, 1e-4f) << "without tilting";
            EXPECT_EQ(w.countEvents({{"type", "motor_start"}, {"mode", "chase"}, {"target", "Walker"}}), 1);
            w.run(2);
            EXPECT_GT(m.transform().position().x, 5) << "drives towards the player";
        } else {
            // Without a player the motor reports why it does not drive, and the car must still be
            // in place a second later.
            EXPECT_TRUE(logged(w, "player is not set and no object is tagged \"Player\""));
            w.run(1);
            EXPECT_LT(flatDistance(m.transform().position(), {0, 0, 0}), 0.01f);
        }
    }
}

TEST(VehicleAIMotor, SlowsForGoodWithinFiftyUnitsAndSteersItselfOnlyBeyondFifteen) {
    Town w;
    GameObject& p = w.player({55, 3, 0}); // above the road: the car faces it on its own height
    VehicleAIMotor& m = w.car("Chaser", {0, 0, 0});
    // Twice the slow speed of 10, so a drop is easy to see; the helper's 8 would already lie below
    // it.
    m.getComponent<NavAgent>()->speed = 20;
    m.getComponent<NavAgent>()->updateRotation = false; // only the motor turns the car here
    w.frames(1);
    m.StartWorking();
    // One frame at about 55 units, outside the 50 unit limit, must leave speed and acceleration
    // untouched.
    w.frames(1);
    EXPECT_FLOAT_EQ(m.agent->acceleration, 25) << "still 55 units away";
    EXPECT_FLOAT_EQ(m.agent->speed, 20);

    struct Step {
        Vec3 playerOffset; ///< from the car
        bool turns;
    };
    // The order counts. The first step, at 40 units, crosses the 50 unit limit and triggers the
    // slowdown; the last, at 80, shows that leaving the range does not undo it. Between them, 16
    // and 12 units lie on either side of the 15 unit steering limit.
    for (const Step s : {Step{{0, 3, 40}, true}, Step{{-16, 3, 0}, true}, Step{{12, 3, 0}, false}, Step{{0, 3, -80}, true}}) {
        // One of the two offsets is zero in each step, so the sum names the step: 40, -16, 12 or
        // -80.
        SCOPED_TRACE(s.playerOffset.x + s.playerOffset.z);
        m.agent->setStopped(true); // holds the car still; the motor still runs
        const Vec3 car = m.transform().position();
        // Points the car along +z again before each step. A player at -16 on x or -80 on z can
        // then be faced only if the motor really turns the car, while the 12 unit step must leave
        // it looking along +z.
        m.transform().setRotation(Quat(1, 0, 0, 0));
        p.transform().setPosition(car + s.playerOffset);
        w.frames(1);
        const Vec3 f = m.transform().forward();
        // The expected direction drops the player's 3 units of height, since the car turns about
        // its upright axis only.
        const Vec3 want = glm::normalize(Vec3(s.playerOffset.x, 0, s.playerOffset.z));
        if (s.turns) {
            EXPECT_GT(glm::dot(f, want), 0.999f);
            EXPECT_NEAR(f.y, 0, 1e-4f) << "levelled";
            // The motor's aim point takes its height from the car and not from the player; that is
            // what keeps the car level.
            EXPECT_NEAR(m.position.y, car.y, 1e-4f);
        } else {
            EXPECT_GT(f.z, 0.999f) << "within 15 units the agent steers";
        }
        EXPECT_FLOAT_EQ(m.agent->acceleration, 10) << "slow once within 50, even 80 away again";
        EXPECT_FLOAT_EQ(m.agent->speed, 10);
    }
}

// The town's chaser drives in at 20 units/s and stands at its stopping distance from a player who
// waits for it, rather than running on into him.
TEST(VehicleAIMotor, TheChaserPullsUpAtItsStoppingDistanceFromAStillPlayer) {
    // Two different distances show that the car obeys its agent's setting and not a fixed gap.
    for (float stopAt : {3.0f, 6.0f}) {
        SCOPED_TRACE(stopAt);
        Town w;
        const GameObject& p = w.player({40, 0, 30});
        // The two stand 80 apart on x and 60 on z, so 100 units in all. That leaves room to reach
        // full speed and then to slow at 50 units before the stop.
        VehicleAIMotor& m = w.car("Chaser", {-40, 0, -30});
        NavAgent& a = *m.getComponent<NavAgent>();
        a.speed = 20;
        a.stoppingDistance = stopAt;
        w.frames(1);
        m.StartWorking();
        float closest = 1e9f;
        for (int i = 0; i < 60 * 20; ++i) {
            w.frames(1);
            // Taken on each frame, because a car that ran past its mark and rolled back would look
            // right if only the final position were checked.
            closest = std::min(closest, flatDistance(m.transform().position(), p.transform().position()));
        }
        EXPECT_GE(closest, stopAt - 0.2f);
        EXPECT_LE(flatDistance(m.transform().position(), p.transform().position()), stopAt + 0.3f);
    }
}

TEST(VehicleAIMotor, TheChaseEndsWhenThePlayerIsGoneOrItIsStopped) {
    // One pass removes the player without telling the motor, which has to notice by itself; the
    // other ends the chase by a call. Both must leave the car in the same parked state and differ
    // only in the reason they record.
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "player destroyed" : "StopChase");
        Town w;
        GameObject& p = w.player({20, 0, 0});
        VehicleAIMotor& m = w.car("Chaser", {0, 0, 0});
        w.frames(1);
        m.StartWorking();
        w.run(0.5f);
        ASSERT_TRUE(m.Startchase);
        if (destroy) w.world.destroy(p);
        else m.StopChase();
        w.frames(2);
        EXPECT_FALSE(m.Startchase);
        EXPECT_FALSE(m.agent->enabled());
        EXPECT_EQ(w.countEvents({{"type", "chase_end"}, {"by", "Chaser"}, {"why", destroy ? "player gone" : "stopped"}}), 1);
        const Vec3 parked = m.transform().position();
        w.run(1);
        // Compared exactly, without a tolerance: with its agent switched off the car may not even
        // coast.
        EXPECT_EQ(m.transform().position(), parked);
    }
}

TEST(VehicleAIMotor, EachStartDelayStartsItsOwnWait) {
    Town w;
    w.player({30, 0, 0});
    VehicleAIMotor& m = w.car("Chaser", {0, 0, 0});
    w.frames(1);
    // The first wait runs from 0 to 3 s and the second from 1 to 4 s. At 3.1 s one start has been
    // recorded and at 4.1 s two, so the second call neither cancels nor restarts the first wait.
    m.StartDelay();
    w.run(1);
    m.StartDelay();
    w.run(2.1f);
    EXPECT_EQ(w.countEvents({{"type", "motor_start"}}), 1);
    w.run(1);
    EXPECT_EQ(w.countEvents({{"type", "motor_start"}}), 2);
    // Five seconds of frames at time scale 0 would be more than enough for a third start if the
    // wait ran on real time.
    w.world.setTimeScale(0);
    m.StartDelay();
    w.run(5);
    EXPECT_EQ(w.countEvents({{"type", "motor_start"}}), 2) << "the wait stalls while time stands still";
}

TEST(VehicleAIMotor, StartedBySceneStartCallsEarlierOnItsObjectItIsNotParkedAfterwards) {
    Town w;
    w.player({30, 0, 0});
    GameObject& c = w.object("Chaser");
    c.addComponent<NavAgent>();
    auto* calls = c.addComponent<StartCalls>(); // its start runs before the motor's
    auto* m = c.addComponent<VehicleAIMotor>();
    // Calls StartWorking by name, with no arguments, while the scene starts. The motor's own start
    // comes later and must leave a car that is already chasing alone.
    calls->onStart = {Binding{Ref<Component>(m), "StartWorking", Json::array()}};
    w.run(1);
    EXPECT_TRUE(m->Startchase);
    EXPECT_TRUE(m->agent->enabled());
    EXPECT_GT(c.transform().position().x, 1);
}

// [SECTION] PrincipalMotor ---------------------------------------------------------------------

TEST(PrincipalMotor, LeavesHerDeskWalksUpPointsWithinFiveUnitsAndWalksAgainWhenLeft) {
    Town w;
    // Declared after the world it is built on, so it is destroyed before that world.
    AnimationSystem animation{w.world, {std::string(PELLWORTH_SOURCE_DIR) + "/assets/anim"}};
    GameObject& p = w.player({14, 0, 0});
    GameObject& principal = w.object("Principal");
    principal.addComponent<NavAgent>()->speed = 3;
    // Shorter than the 5 unit pointing range, so her agent does not halt her before she is close
    // enough to point.
    principal.getComponent<NavAgent>()->stoppingDistance = 4;
    auto* animator = principal.addComponent<Animator>();
    ASSERT_TRUE(animator->setController("Character"));
    auto* m = principal.addComponent<PrincipalMotor>();
    // Makes her begin at her desk in the Writing state, which the end of the delay has to clear
    // again.
    m->hasStartAnim = true;
    w.run(1);
    EXPECT_TRUE(animator->getBool("Writing"));
    EXPECT_EQ(animator->currentStateName(0), "Writing");
    // The test never sets this field; the motor found the animator on its own object.
    EXPECT_EQ(m->m_Animator.get(), animator);

    m->StartDelay();
    w.run(3.05f);
    EXPECT_FALSE(animator->getBool("Writing"));
    EXPECT_TRUE(animator->getBool("walk"));
    EXPECT_TRUE(m->Startchase);
    EXPECT_EQ(w.countEvents({{"type", "motor_start"}, {"by", "Principal"}, {"mode", "walk"}, {"target", "Player"}}), 1);

    // She walks up and points once within 5 units, again and again while the player stays.
    int frame = 0;
    // Runs until she is in range or the frames are used up. The counter rises only while she is
    // still too far off, so on a timeout it ends above the limit and the assertion below fails.
    while (flatDistance(principal.transform().position(), p.transform().position()) > PrincipalMotor::kPointRange &&
           frame++ < 60 * 10) {
        EXPECT_TRUE(animator->getBool("walk"));
        w.frames(1);
    }
    ASSERT_LT(frame, 60 * 10) << "she never got there";
    // Gives the animator time to get from walking into the point state before the state's name is
    // read.
    w.run(0.5f);
    EXPECT_FALSE(animator->getBool("walk"));
    EXPECT_EQ(animator->currentStateName(0), "point");
    EXPECT_GT(principal.transform().forward().x, 0.9f) << "faced the player on the way";

    // The player steps away: she walks after them again, facing their point on her height.
    p.transform().setPosition({-10, 2, 0});
    w.frames(1);
    EXPECT_TRUE(animator->getBool("walk"));
    EXPECT_LT(principal.transform().forward().x, -0.99f);
    EXPECT_NEAR(m->position.y, principal.transform().position().y, 1e-4f);
}

TEST(PrincipalMotor, OnARouteSheWalksItWithoutFollowingThePlayer) {
    Town w;
    // Placed on the side away from the route, so following the player would take her towards +x
    // and fail the position check.
    w.player({5, 0, 5});
    GameObject& principal = w.object("Principal");
    principal.transform().setPosition({0, 0, 0});
    principal.addComponent<NavAgent>()->speed = 4;
    auto* route = principal.addComponent<NavigationAI::PatrolRoute>();
    // She stands on the first point, so her first goal is the second, 10 units away on -x. At 4
    // units a second she is there in about 2.5 s, and the next leg keeps the same x.
    route->patrolPoints = {{0, 0, 0}, {-10, 0, 0}, {-10, 0, -10}};
    auto* m = principal.addComponent<PrincipalMotor>();
    m->waypoint = true;
    w.frames(1);
    m->StartWorking();
    EXPECT_LT(principal.transform().forward().x, -0.99f) << "faces the route's second point";
    EXPECT_FALSE(m->Startchase);
    w.run(4);
    EXPECT_LT(principal.transform().position().x, -5);
    EXPECT_EQ(w.countEvents({{"type", "motor_start"}, {"mode", "route"}}), 1);
}

// [SECTION] PointsAndDestinations --------------------------------------------------------------

TEST(PointsAndDestinations, ReachingADestinationRemovesItsMarkerAndQuestTwelveOpensTheLoadingScreen) {
    struct Case {
        const char* what;
        int quest;
        // Says what is put into the destination's player field: its marker, nothing, the player
        // character itself, or the parent object that holds the character.
        enum { Marker, Unset, PlayerCharacter, PlayersGroup } field;
        bool removed;
    };
    // The process id keeps test runs that overlap on one machine out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("pw-destinations-{}", getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "build.json") << R"({"scenes": ["Town", "Loading"], "tags": ["Player", "Trigger"]})";
    std::ofstream(dir / "Town.json") << R"({"objects": []})";
    std::ofstream(dir / "Loading.json") << R"({"objects": [{"id": "screen", "name": "LoadingScreen"}]})";
    for (const Case c : {Case{"quest 12", 12, Case::Marker, true}, Case{"another quest", 4, Case::Marker, true},
                         Case{"quest 12, nothing set", 12, Case::Unset, false},
                         Case{"the player character set", 7, Case::PlayerCharacter, false},
                         Case{"the group holding the player set", 12, Case::PlayersGroup, false}}) {
        SCOPED_TRACE(c.what);
        GrannyWorld w;
        w.world.defineTag("Trigger");
        {
            // The inner scope ends the scene manager before the world it was given goes away.
            SceneManager scenes(w.world, dir);
            ASSERT_TRUE(scenes.loadScene("Town"));
            GameObject& family = w.object("Family");
            // The player hangs below Family, so removing the group would take the character along.
            // That case checks that the guard looks at children as well as at the object itself.
            GameObject& p = w.object("Player", &family);
            p.setTag("Player");
            GameObject& destination = w.object("Destination");
            GameObject& marker = w.object("Marker", &destination);
            auto* d = destination.addComponent<PointsAndDestinations>();
            d->questId = c.quest;
            if (c.field == Case::Marker) d->player = &marker;
            if (c.field == Case::PlayerCharacter) d->player = &p;
            if (c.field == Case::PlayersGroup) d->player = &family;
            w.frames(1);
            d->Action();
            // This run and the next one bracket the one second wait: the marker is still there at
            // 0.9 s, and the single event has come by 1.1 s.
            w.run(0.9f);
            EXPECT_NE(w.world.find("Marker"), nullptr) << "one second first";
            EXPECT_EQ(w.eventsOf("destination").size(), 0u);
            w.run(0.2f);
            ASSERT_EQ(w.eventsOf("destination").size(), 1u);
            const Json e = w.eventsOf("destination")[0];
            EXPECT_EQ(e["quest"], c.quest);
            // The event carries the name of the removed object, or null when nothing was removed.
            EXPECT_EQ(e["removed"], c.removed ? Json("Marker") : Json());
            // The story step depends on the quest number alone. Quest 12 with nothing set removes
            // no object and still writes 13 as the next quest and opens the loading scene.
            const bool story = c.quest == PointsAndDestinations::kStoryQuest;
            EXPECT_EQ(w.writesOf("Quest"), story ? std::vector<Json>{13} : std::vector<Json>{});
            EXPECT_EQ(w.writesOf("Scene"), story ? std::vector<Json>{"CutScene"} : std::vector<Json>{});
            EXPECT_EQ(w.world.activeScene().name, story ? "Loading" : "Town");
            // In the story case Loading is the active scene by now, so Town's objects are looked
            // up only for the other quests.
            if (!story) {
                EXPECT_EQ(w.world.find("Marker") != nullptr, !c.removed);
                EXPECT_NE(w.world.find("Player"), nullptr) << "the player character is never taken away";
            }
            if (c.field == Case::PlayersGroup) {
                EXPECT_TRUE(logged(w, "player 'Family' is or holds the player character 'Player'; it is not removed"));
            }
            if (c.field == Case::Unset) {
                EXPECT_TRUE(logged(w, "player is not set"));
            }
            w.world.clear();
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace pw::test
