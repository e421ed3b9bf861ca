// Baking, path queries and crowd agents.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/detail/NavWorkers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace pw::test {
namespace {

class NavFixture : public ::testing::Test {
protected:
    NavFixture() {
        Log::setEchoToStderr(false);
        box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        // A wall across the room with a gap at the +X end.
        box("Wall", {-2, 1, 0}, {16, 2, 1});
    }
    GameObject& box(const char* name, Vec3 pos, Vec3 size) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<BoxCollider>()->size = size;
        return o;
    }
    NavAgent& agent(const char* name, Vec3 at) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        return *o.addComponent<NavAgent>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    }

    World world;
    PhysicsWorld physics{world};
    NavMesh nav{world, NavSettings{0.4f, 1.8f, 0.4f, 45, 0.2f, 0.1f, 64}};
};

TEST_F(NavFixture, BakesFromStaticCollidersAndFindsAPathAroundTheWall) {
    ASSERT_TRUE(nav.bake());
    EXPECT_GT(nav.polygonCount(), 0);
    auto path = nav.findPath({-5, 0, -5}, {-5, 0, 5});
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->complete);
    ASSERT_GE(path->points.size(), 3u); // it has to turn round the wall's end
    EXPECT_GT(path->length(), 2 * 5.0f + 10.0f);
    bool passesGap = false;
    for (Vec3 p : path->points) passesGap = passesGap || p.x > 5.5f;
    EXPECT_TRUE(passesGap);
    // The top of the wall is not reachable: the path ends at the nearest reachable point.
    auto partial = nav.findPath({-5, 0, -5}, {-5, 2, 30});
    ASSERT_TRUE(partial);
    EXPECT_FALSE(partial->complete);
    EXPECT_LT(std::abs(partial->points.back().z - 10.0f), 1.0f);
}

TEST_F(NavFixture, AgentCrossesTheRoomAndRemainingDistanceFallsToTheStoppingDistance) {
    NavAgent& a = agent("Granny", {-5, 0, -5});
    a.speed = 5;
    a.acceleration = 20;
    a.stoppingDistance = 0.5f;
    EXPECT_TRUE(std::isinf(a.remainingDistance())); // no path yet
    frames(1);                                       // bakes on first need, joins the crowd
    ASSERT_TRUE(nav.baked());
    ASSERT_TRUE(a.onNavMesh());
    ASSERT_TRUE(a.setDestination({-5, 0, 5}));
    float first = std::numeric_limits<float>::infinity();
    float last = first;
    int pendingFrames = 0;
    for (int i = 0; i < 600; ++i) {
        frames(1);
        if (a.pathPending()) ++pendingFrames;
        float d = a.remainingDistance();
        if (std::isinf(first) && !std::isinf(d)) first = d;
        last = d;
        Vec3 p = a.transform().position();
        ASSERT_FALSE(std::abs(p.z) < 0.4f && p.x < 5.5f) << "walked through the wall at frame " << i;
    }
    EXPECT_LT(pendingFrames, 5);
    EXPECT_GT(first, 15.0f);
    EXPECT_LE(last, 0.5f + 0.1f);
    EXPECT_TRUE(a.hasPath());
    EXPECT_LT(glm::length(a.transform().position() - Vec3(-5, 0, 5)), 0.8f);
    EXPECT_NEAR(a.transform().position().y, 0.0f, 0.2f);
}

// A fast agent needs longer to brake than its stopping distance (20 units/s at 25 units/s² takes 8
// units): it slows early enough to stand at that distance instead of running on towards the target.
TEST_F(NavFixture, FastAgentsBrakeToAStandAtTheirStoppingDistance) {
    struct Case {
        float speed, acceleration, stoppingDistance;
    };
    for (Case c : {Case{20, 25, 3}, Case{20, 25, 6}, Case{10, 10, 3}, Case{5, 20, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", acceleration " << c.acceleration << ", stopping at "
                                        << c.stoppingDistance);
        NavAgent& a = agent("Car", {-8, 0, 5});
        a.speed = c.speed;
        a.acceleration = c.acceleration;
        a.stoppingDistance = c.stoppingDistance;
        a.radius = 0.4f;
        frames(1);
        ASSERT_TRUE(a.onNavMesh());
        const Vec3 goal{8, 0, 5};
        ASSERT_TRUE(a.setDestination(goal));
        float closest = 1e9f, fastest = 0;
        for (int i = 0; i < 300; ++i) {
            frames(1);
            closest = std::min(closest, glm::length(a.transform().position() - goal));
            fastest = std::max(fastest, glm::length(a.velocity()));
        }
        EXPECT_GT(fastest, 0.8f * std::min(c.speed, std::sqrt(c.acceleration * 16 / 2))); // it did get going
        EXPECT_GE(closest, c.stoppingDistance - 0.15f);
        EXPECT_LE(a.remainingDistance(), c.stoppingDistance + 0.15f); // stands at it, not well short
        EXPECT_LT(glm::length(a.velocity()), 0.05f);
        world.destroy(a.gameObject());
        frames(1);
    }
}

TEST_F(NavFixture, AgentsAvoidEachOtherAndDisabledAgentsIgnoreDestinations) {
    NavAgent& a = agent("A", {6, 0, -6});
    NavAgent& b = agent("B", {6, 0, 6});
    frames(1);
    a.setDestination({6, 0, 6});
    b.setDestination({6, 0, -6});
    float closest = 1e9f;
    for (int i = 0; i < 400; ++i) {
        frames(1);
        closest = std::min(closest, glm::length(a.transform().position() - b.transform().position()));
    }
    EXPECT_GT(closest, 0.6f); // two radii of 0.5, with a little squeeze allowed
    EXPECT_LT(glm::length(a.transform().position() - Vec3(6, 0, 6)), 1.0f);

    std::vector<std::string> warnings;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    a.setEnabled(false);
    Vec3 before = a.transform().position();
    EXPECT_FALSE(a.setDestination({-5, 0, -5}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("disabled"), std::string::npos);
    frames(60);
    EXPECT_EQ(a.transform().position(), before);
}

// Paths to points off the mesh end where the nearest polygon of the whole search reach is: near
// misses (inside the wall), points above and below the floor, and points far outside the room,
// where the narrow first searches find nothing close enough.
TEST_F(NavFixture, AnAgentOfANewSceneWalksOnThatScenesNavmeshNotTheLastOnes) {
    world.setActiveScene({"Room", 0});
    agent("Granny", {-5, 0, -5});
    frames(1);
    ASSERT_TRUE(nav.baked());
    // The next scene: the room gives way to a yard off to the side, whose agent joins as it loads,
    // before the frame that bakes the yard.
    std::vector<std::string> warnings;
    const int sink = Log::addSink([&](LogLevel level, std::string_view text) {
        if (level >= LogLevel::Warning) warnings.emplace_back(text);
    });
    world.unloadScene();
    world.setActiveScene({"Yard", 1});
    box("YardFloor", {100, -0.5f, 0}, {20, 1, 20});
    NavAgent& dog = agent("Dog", {100, 0, 0});
    frames(1);
    Log::removeSink(sink);
    ASSERT_TRUE(dog.onNavMesh()) << "the yard's agent waited for the yard's navmesh";
    EXPECT_TRUE(warnings.empty()) << "no 'off the navmesh' against the room's mesh: " << ::testing::PrintToString(warnings);
    ASSERT_TRUE(dog.setDestination({105, 0, 5}));
    frames(120);
    EXPECT_LT(glm::length(dog.transform().position() - Vec3(105, 0, 5)), 1.0f);
}

TEST_F(NavFixture, PathsToPointsOffTheMeshEndAtTheNearestReachablePoint) {
    ASSERT_TRUE(nav.bake());
    const Vec3 from{-5, 0, -5};
    const Vec3 probes[] = {{-2, 0.5f, 0},  {3, 1, 0.2f}, {0, -1.5f, 3}, {-4, 3, 4},   {6.5f, 0, 0},
                           {14, 0, 2},     {30, 5, -3},  {-12, -4, 9}, {0, 0, 40},   {-35, 0, -35}};
    for (Vec3 to : probes) {
        auto nearest = nav.nearestPoint(to, 50);
        ASSERT_TRUE(nearest) << to.x << "," << to.y << "," << to.z;
        if (std::abs(nearest->y) > 0.2f) continue; // on top of the wall: not reachable from the floor
        auto path = nav.findPath(from, to);
        ASSERT_TRUE(path);
        Vec3 end = path->points.back();
        EXPECT_LT(glm::length(end - *nearest), 0.05f) << "to " << to.x << "," << to.y << "," << to.z << ": ended at " << end.x
                                                       << "," << end.y << "," << end.z << ", nearest " << nearest->x << ","
                                                       << nearest->y << "," << nearest->z;
    }
}

TEST_F(NavFixture, BoundsCutTheBakedAreaToTheBoxThatHoldsThemAll) {
    auto bounds = [&](Vec3 at, Vec3 size) {
        GameObject& o = world.createObject("Bounds");
        o.transform().setPosition(at);
        o.addComponent<NavBounds>()->size = size;
    };
    // Two boxes on the open floor behind the wall: the bake covers x -8..2 and z -9..-1.
    bounds({-6, 0, -7}, {4, 0, 4});
    bounds({0, 0, -3}, {4, 0, 4});
    ASSERT_TRUE(nav.bake());
    struct Probe {
        Vec3 at;
        bool onMesh;
    };
    const Probe probes[] = {{{-6, 0, -7}, true}, {{0, 0, -3}, true},   {{-3, 0, -5}, true}, // between the boxes
                            {{7, 0, -5}, false}, {{-5, 0, 5}, false},  {{-9.5f, 0, -5}, false}};
    for (const Probe& p : probes) {
        auto nearest = nav.nearestPoint(p.at, 0.5f);
        EXPECT_EQ(bool(nearest), p.onMesh) << p.at.x << "," << p.at.z;
    }
    auto path = nav.findPath({-6, 0, -7}, {0, 0, -3});
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->complete);
}

TEST_F(NavFixture, BoundsOffTheGroundBakeNothingAndSayWhy) {
    GameObject& o = world.createObject("Bounds");
    o.transform().setPosition({100, 0, 100});
    o.addComponent<NavBounds>()->size = {10, 0, 10};
    EXPECT_FALSE(nav.bake());
    EXPECT_FALSE(nav.baked());
}

TEST(NavWideGround, AWideOpenGroundBakesInOnePieceAndPathsCrossIt) {
    // 120 x 120 units at 0.25: past the size where the bake stops using watershed regions.
    Log::setEchoToStderr(false);
    World world;
    PhysicsWorld physics{world};
    NavMesh nav{world, NavSettings{}};
    GameObject& ground = world.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>()->size = {120, 1, 120};
    GameObject& block = world.createObject("Block");
    block.transform().setPosition({0, 1, 0});
    block.addComponent<BoxCollider>()->size = {20, 2, 20};
    ASSERT_TRUE(nav.bake());
    auto path = nav.findPath({-50, 0, 0}, {50, 0, 0});
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->complete);
    ASSERT_GE(path->points.size(), 3u); // round the block in the middle
    EXPECT_LT(glm::length(path->points.back() - Vec3(50, 0, 0)), 0.3f);
}

// Encounters on the open floor behind the wall (z < 0), with the crowd's default settings (agents
// steer round each other only on a collision course, shortcuts looked for in turns), with every
// agent steering and looking every frame, and with the defaults on three threads (each of the two
// agents may be worked out on another thread). Each pair must keep apart and both arrive.
struct Encounter {
    const char* name;
    Vec3 aFrom, aTo;
    Vec3 bFrom, bTo; ///< bFrom == bTo: b stands still, stopped
    float aSpeed, bSpeed;
};

void PrintTo(const Encounter& e, std::ostream* os) { *os << e.name; }

enum class CrowdMode { defaults, everyFrame, threaded };

class NavEncounter : public ::testing::TestWithParam<std::tuple<Encounter, CrowdMode>> {};

TEST_P(NavEncounter, AgentsKeepApartAndArrive) {
    const auto& [e, mode] = GetParam();
    Log::setEchoToStderr(false);
    World world;
    PhysicsWorld physics{world};
    NavSettings settings{0.4f, 1.8f, 0.4f, 45, 0.2f, 0.1f, 64};
    if (mode == CrowdMode::everyFrame) {
        settings.shortcutInterval = 1;
        settings.avoidOnlyOnCourse = false;
    }
    if (mode == CrowdMode::threaded) settings.threads = 3;
    NavMesh nav{world, settings};
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->size = {30, 1, 30};
    auto make = [&](const char* name, Vec3 at, float speed) -> NavAgent& {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        NavAgent& a = *o.addComponent<NavAgent>();
        a.speed = speed;
        return a;
    };
    NavAgent& a = make("A", e.aFrom, e.aSpeed);
    NavAgent& b = make("B", e.bFrom, e.bSpeed);
    world.frame(1.0f / 60.0f);
    ASSERT_TRUE(a.setDestination(e.aTo));
    if (e.bFrom == e.bTo) b.setStopped(true);
    else ASSERT_TRUE(b.setDestination(e.bTo));
    float closest = 1e9f;
    for (int i = 0; i < 600; ++i) {
        world.frame(1.0f / 60.0f);
        Vec3 d = a.transform().position() - b.transform().position();
        closest = std::min(closest, glm::length(Vec3(d.x, 0, d.z)));
    }
    EXPECT_GT(closest, 0.8f) << e.name; // radii 0.5 + 0.5, a little squeeze allowed
    EXPECT_LT(glm::length(a.transform().position() - e.aTo), 1.0f) << e.name;
    if (e.bFrom != e.bTo) {
        EXPECT_LT(glm::length(b.transform().position() - e.bTo), 1.0f) << e.name;
    }
}

const Encounter kEncounters[] = {
    {"head on", {-8, 0, 0}, {8, 0, 0}, {8, 0, 0}, {-8, 0, 0}, 5, 5},
    {"crossing at right angles", {-8, 0, 0}, {8, 0, 0}, {0, 0, -8}, {0, 0, 8}, 5, 5},
    {"overtaking a slower one", {-10, 0, 0}, {10, 0, 0}, {-6, 0, 0}, {6, 0, 0}, 5, 2},
    {"round one standing in the way", {-8, 0, 0}, {8, 0, 0}, {0, 0, 0}, {0, 0, 0}, 5, 0},
};

INSTANTIATE_TEST_SUITE_P(Crowd, NavEncounter,
                         ::testing::Combine(::testing::ValuesIn(kEncounters),
                                            ::testing::Values(CrowdMode::defaults, CrowdMode::everyFrame, CrowdMode::threaded)),
                         [](const auto& info) {
                             std::string n = std::get<0>(info.param).name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             const CrowdMode m = std::get<1>(info.param);
                             return n + (m == CrowdMode::defaults ? "_defaults" : m == CrowdMode::everyFrame ? "_everyFrame" : "_threaded");
                         });

// A crowd of 120 wandering a yard with pillars, where agents meet all the time: on any number of
// threads (0: the crowd's own choice, which shares its steps at this size) every agent ends in
// the same place with the same velocity, bit for bit, as on one thread, and they keep apart.
struct CrowdRun {
    std::vector<float> state; ///< per agent: position and velocity, every 60 frames
    float closest = 1e9f;     ///< of any two agents, over the run
    int arrivals = 0;
};

CrowdRun runCrowd(int threads) {
    World world;
    PhysicsWorld physics{world};
    NavSettings settings{0.4f, 1.8f, 0.4f, 45, 0.25f, 0.1f, 128};
    settings.threads = threads;
    NavMesh nav{world, settings};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> span(-13, 13);
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->size = {30, 1, 30};
    for (int i = 0; i < 6; ++i) {
        GameObject& p = world.createObject("Pillar");
        p.transform().setPosition({span(rng), 1, span(rng)});
        p.addComponent<BoxCollider>()->size = {1.5f, 2, 1.5f};
    }
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 120; ++i) {
        GameObject& o = world.createObject("Villager");
        o.transform().setPosition({-14 + 28 * float(i % 12) / 11, 0, -14 + 28 * float(i / 12) / 9});
        NavAgent* a = o.addComponent<NavAgent>();
        a->speed = 4;
        agents.push_back(a);
    }
    world.frame(1.0f / 60.0f);
    CrowdRun run;
    for (NavAgent* a : agents) a->setDestination({span(rng), 0, span(rng)});
    for (int f = 1; f <= 360; ++f) {
        world.frame(1.0f / 60.0f);
        for (NavAgent* a : agents)
            if (a->hasPath() && a->remainingDistance() < 0.5f) ++run.arrivals, a->setDestination({span(rng), 0, span(rng)});
        if (f % 60 != 0) continue;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const Vec3 p = agents[i]->transform().position(), v = agents[i]->velocity();
            run.state.insert(run.state.end(), {p.x, p.y, p.z, v.x, v.y, v.z});
            for (std::size_t j = i + 1; j < agents.size(); ++j) {
                const Vec3 d = p - agents[j]->transform().position();
                run.closest = std::min(run.closest, glm::length(Vec3(d.x, 0, d.z)));
            }
        }
    }
    return run;
}

TEST(NavCrowdThreads, AgentsMoveTheSameOnAnyNumberOfThreadsAndKeepApart) {
    Log::setEchoToStderr(false);
    const CrowdRun one = runCrowd(1);
    EXPECT_GT(one.arrivals, 20);
    EXPECT_GT(one.closest, 0.45f); // radii 0.5 + 0.5: pressed together in the throng, never on top
    for (int threads : {2, 3, 7, 0}) {
        const CrowdRun many = runCrowd(threads);
        ASSERT_EQ(many.state.size(), one.state.size());
        EXPECT_EQ(std::memcmp(many.state.data(), one.state.data(), one.state.size() * sizeof(float)), 0)
            << "on " << threads << " threads the crowd moved differently";
        EXPECT_EQ(many.arrivals, one.arrivals) << threads << " threads";
    }
}

// The crowd's helper threads: every item of every step is worked exactly once, on a lane of the
// pool, however many steps follow each other and however the items divide among the threads.
TEST(NavCrowdThreads, EveryItemOfEveryStepIsWorkedOnce) {
    for (int threads : {1, 2, 5}) {
        nav_detail::NavWorkers workers(threads);
        EXPECT_EQ(workers.threads(), threads);
        for (int count : {0, 1, 2, 7, 64, 513}) {
            for (int step = 0; step < 50; ++step) {
                std::vector<std::atomic<int>> seen(static_cast<std::size_t>(count));
                std::atomic<bool> laneOutOfRange{false};
                workers.run(count, [&](int begin, int end, int lane) {
                    if (lane < 0 || lane >= threads) laneOutOfRange = true;
                    for (int i = begin; i < end; ++i) seen[std::size_t(i)].fetch_add(1);
                });
                int wrong = 0;
                for (auto& n : seen) wrong += n.load() != 1;
                ASSERT_EQ(wrong, 0) << threads << " threads, " << count << " items, step " << step;
                ASSERT_FALSE(laneOutOfRange);
            }
        }
    }
}

// Agents that all head for the far side of a circle meet in its middle: the crowd keeps every pair
// apart (neighbours found in turns must not be missed) and all of them get through.
TEST_F(NavFixture, AgentsCrossingInTheMiddleKeepApartAndAllArrive) {
    constexpr int kAgents = 8;
    std::vector<NavAgent*> crowd;
    std::vector<Vec3> goals;
    for (int i = 0; i < kAgents; ++i) {
        const float a = 6.2831853f * float(i) / kAgents;
        const Vec3 centre{0, 0, -5}, offset{4.5f * std::cos(a), 0, 4.5f * std::sin(a)};
        NavAgent& ag = agent("Child", centre + offset);
        ag.speed = 3;
        crowd.push_back(&ag);
        goals.push_back(centre - offset);
    }
    frames(1);
    for (int i = 0; i < kAgents; ++i) ASSERT_TRUE(crowd[std::size_t(i)]->setDestination(goals[std::size_t(i)]));
    float closest = 1e9f;
    for (int f = 0; f < 900; ++f) {
        frames(1);
        for (int i = 0; i < kAgents; ++i)
            for (int j = i + 1; j < kAgents; ++j) {
                Vec3 d = crowd[std::size_t(i)]->transform().position() - crowd[std::size_t(j)]->transform().position();
                closest = std::min(closest, glm::length(Vec3(d.x, 0, d.z)));
            }
    }
    EXPECT_GT(closest, 0.5f); // radii 0.5 + 0.5: squeezed a little in the throng, never on top
    for (int i = 0; i < kAgents; ++i)
        EXPECT_LT(glm::length(crowd[std::size_t(i)]->transform().position() - goals[std::size_t(i)]), 1.0f) << "agent " << i;
}

// A new destination is followed from the next frame (the corners ahead are found again), a reset
// path brings the agent to a stand, and a warp puts it down elsewhere with no path.
TEST_F(NavFixture, AgentTurnsBackForANewDestinationStopsOnResetAndWarps) {
    NavAgent& a = agent("Enemy", {-8, 0, -5});
    a.speed = 4;
    a.acceleration = 40;
    frames(1);
    ASSERT_TRUE(a.setDestination({8, 0, -5}));
    frames(60);
    ASSERT_GT(a.velocity().x, 3.0f);
    const Vec3 back{-8, 0, -3};
    ASSERT_TRUE(a.setDestination(back));
    frames(1);
    auto path = nav.findPath(a.transform().position(), back);
    ASSERT_TRUE(path);
    EXPECT_NEAR(a.remainingDistance(), path->length(), 0.3f);
    frames(15); // a quarter of a second at 40 units/s² is enough to turn round
    EXPECT_LT(a.velocity().x, -2.0f);
    frames(240);
    EXPECT_LT(glm::length(a.transform().position() - back), 0.5f);

    ASSERT_TRUE(a.setDestination({8, 0, -5}));
    frames(30);
    a.resetPath();
    EXPECT_FALSE(a.hasPath());
    frames(30);
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
    Vec3 still = a.transform().position();
    frames(30);
    EXPECT_LT(glm::length(a.transform().position() - still), 0.01f);

    ASSERT_TRUE(a.warp({5, 0, 5}));
    EXPECT_FALSE(a.hasPath());
    frames(1);
    Vec3 at = a.transform().position();
    EXPECT_LT(glm::length(Vec3(at.x - 5, 0, at.z - 5)), 0.05f);
    EXPECT_NEAR(at.y, 0.0f, 0.2f);
    ASSERT_TRUE(a.setDestination({5, 0, -5})); // round the wall's end from the other side
    frames(600);
    EXPECT_LT(glm::length(a.transform().position() - Vec3(5, 0, -5)), 0.5f);
}

// An agent turns to face where it walks, no faster than its angular speed (degrees/s).
TEST_F(NavFixture, AgentTurnsTowardsItsMotionAtItsAngularSpeed) {
    struct Case {
        Vec3 to;
        float yawDegrees; ///< of the direction of motion, from +Z towards +X
    };
    const Case cases[] = {{{6, 0, -5}, 90}, {{-9.5f, 0, -5}, -90}, {{-5, 0, -9.5f}, 180}, {{-1, 0, -1}, 45}};
    for (const Case& c : cases) {
        NavAgent& a = agent("Turner", {-5, 0, -5});
        a.speed = 2;
        a.acceleration = 50;
        a.angularSpeed = 120;
        frames(1);
        ASSERT_TRUE(a.setDestination(c.to));
        frames(20); // a third of a second: at most 40 degrees
        float turned = glm::degrees(2 * std::acos(std::min(std::abs(a.transform().rotation().w), 1.0f)));
        EXPECT_LE(turned, 41.0f) << "towards " << c.yawDegrees;
        EXPECT_GT(turned, 10.0f) << "towards " << c.yawDegrees;
        frames(100);
        Vec3 f = a.transform().forward();
        float yaw = glm::degrees(std::atan2(f.x, f.z));
        float off = std::abs(std::remainder(yaw - c.yawDegrees, 360.0f));
        EXPECT_LT(off, 5.0f) << "towards " << c.yawDegrees << ": faces " << yaw;
        EXPECT_NEAR(glm::length(f), 1.0f, 1e-4f);
        world.destroy(a.gameObject());
        frames(1);
    }
}

} // namespace
} // namespace pw::test
