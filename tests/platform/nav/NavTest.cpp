// Baking, path queries and crowd agents.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace pw::test
