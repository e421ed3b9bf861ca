// The other route walkers and the facing helpers: MyWayPointManager, PatrolRoute,
// DrawingWaypoint, Oskel.lookAt, lookAt and Target.

#include "tests/characters/GrannyWorld.h"

#include "characters/DrawingWaypoint.h"
#include "characters/FacingHelpers.h"
#include "characters/MyWayPointManager.h"
#include "characters/PatrolRoute.h"

#include <gtest/gtest.h>

namespace pw::test {
namespace {

TEST(MyWayPointManager, MovesAFixedStepPerFrameAndStopsAtTheLastPointUnlessLooping) {
    for (bool loop : {false, true}) {
        // A fresh world for each pass, because the contacts below change the walker's index and
        // target.
        GrannyWorld w;
        GameObject& route = w.addRoute("Route", {{0, 0, 5}, {5, 0, 5}});
        GameObject& walker = w.object("Walker");
        auto* m = walker.addComponent<MyWayPointManager>();
        m->waypoint = &route;
        m->speed = 5; // raised to 10 on start: 0.1 units per frame
        m->followOnStart = true;
        m->walkLoop = loop;
        w.frames(1);
        EXPECT_FLOAT_EQ(m->speed, 10);
        // Measured only after the first frame, in which the component starts and raises its speed.
        const Vec3 before = walker.transform().position();
        w.frames(1);
        // The step does not scale with frame time: speed 10 over 1/60 s would give about 0.167
        // units, not 0.1.
        EXPECT_NEAR(glm::distance(walker.transform().position(), before), 0.1f, 1e-4f);
        EXPECT_GT(walker.transform().forward().z, 0.99f) << "faces the point";

        // The walker is still almost 5 units from this point, so it is the contact and not the
        // distance that moves the index on.
        w.world.sendTriggerEnter(walker, GrannyWorld::pointVolume(route, 0));
        EXPECT_EQ(m->waypointNum, 1);
        // A contact with the last point either wraps the index to 0 and targets the first child
        // again, or clears the target and ends the movement.
        w.world.sendTriggerEnter(walker, GrannyWorld::pointVolume(route, 1));
        if (loop) {
            EXPECT_EQ(m->waypointNum, 0);
            EXPECT_EQ(m->currentTarget.get(), &route.transform().child(0).gameObject());
        } else {
            EXPECT_FALSE(m->currentTarget);
            EXPECT_FALSE(m->isMovingOnPoint);
        }
    }
}

TEST(PatrolRoute, LoopsItsPointsSwitchingTwoAndAHalfUnitsEarly) {
    GrannyWorld w;
    w.box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& walker = w.object("Guard");
    walker.transform().setPosition({0, 0, 0});
    walker.addComponent<NavAgent>()->speed = 6;
    auto* patrol = walker.addComponent<NavigationAI::PatrolRoute>();
    patrol->patrolPoints = {{8, 0, 0}, {8, 0, 8}, {0, 0, 8}};
    std::vector<Vec3> visited;
    // All three components become -1, which matches no patrol point, so the first destination is
    // recorded as a visit too.
    Vec3 last{-1};
    float closest = 1e9f;
    // 20 s at speed 6 allows up to 120 units. Five visits need four legs, about 35 units even if
    // each point were reached, so there is time to spare.
    for (int i = 0; i < 60 * 20; ++i) {
        w.world.frame(1.0f / 60);
        if (patrol->destination != last) {
            // On the frame of a switch, `last` still holds the point being left, so this is how
            // far short of it the guard turned away. The first destination has no point before it
            // and is skipped.
            if (!visited.empty()) closest = std::min(closest, glm::distance(walker.transform().position(), last));
            visited.push_back(patrol->destination);
            last = patrol->destination;
        }
    }
    ASSERT_GE(visited.size(), 5u);
    // The index wraps after three points, so visits 3 and 4 must be points 0 and 1 again.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(visited[i], patrol->patrolPoints[i % 3]) << "visit " << i;
    // The guard covers at most 0.1 units per frame at speed 6, so a switch at 2.5 units stays well
    // above this bound.
    EXPECT_GT(closest, 1.5f) << "switches before reaching the point";
}

TEST(PatrolRoute, StickToGroundDropsPointsOntoTheFloorAndKeepsPointsWithoutGround) {
    GrannyWorld w;
    w.box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* patrol = w.object("Guard").addComponent<NavigationAI::PatrolRoute>();
    // The floor's top is at y = 0 and it reaches 5 units each way. The first point hangs above it
    // and should land 0.1 over the surface; the second lies far outside and has nothing below it.
    patrol->patrolPoints = {{1, 20, 1}, {100, 5, 100}};
    w.frames(1);
    patrol->StickToGround();
    EXPECT_NEAR(patrol->patrolPoints[0].y, 0.1f, 1e-3f);
    EXPECT_FLOAT_EQ(patrol->patrolPoints[1].y, 5);
}

TEST(DrawingWaypoint, CollectsItsChildrenInOrder) {
    GrannyWorld w;
    GameObject& route = w.addRoute("Route", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    auto* d = route.addComponent<DrawingWaypoint>();
    d->wayPoints.emplace_back(&route); // cleared on start
    w.frames(1);
    // Three children plus the entry added above would make four if the list were not cleared.
    ASSERT_EQ(d->wayPoints.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(d->wayPoints[i].get(), &route.transform().child(i).gameObject());
    EXPECT_EQ(d->myTransform.get(), &route);
}

TEST(Facing, OskelLookAtSearchesOncePerSecondAfterCatchingUpWithTheClock) {
    GrannyWorld w;
    // The clock has to be ahead before the component exists, otherwise there would be nothing to
    // catch up with.
    w.run(3); // the clock reads about 3 s
    GameObject& turret = w.object("Turret");
    auto* look = turret.addComponent<Oskel::lookAt>();
    GameObject& near = w.object("Near");
    near.setTag("Enemy");
    near.transform().setPosition({0, 0, 4});
    GameObject& far = w.object("Far");
    far.setTag("Enemy");
    far.transform().setPosition({10, 0, 0});
    EXPECT_EQ(look->FindClosestByTag("Enemy"), &near);
    // Each search moves `nextFire` on by one second. Counted from 0, a clock just past 3 s needs
    // four searches, which five frames cover.
    w.frames(5); // catches up: one search per frame until nextFire passes the clock
    EXPECT_GT(look->nextFire, float(w.world.time().time));
    EXPECT_LE(look->nextFire, float(w.world.time().time) + 1.0f);
    EXPECT_GT(turret.transform().forward().z, 0.99f);
    const float fired = look->nextFire;
    w.run(0.5f);
    // Half a second leaves room for one more search at most, so `nextFire` may grow by 1 but not
    // by 2.
    EXPECT_LE(look->nextFire, fired + 1);
}

TEST(Facing, TargetFacesTheLastActivePlayerAndLookAtItsEnemy) {
    GrannyWorld w;
    GameObject& p1 = w.object("P1");
    p1.setTag("Player");
    // The two players stand on opposite sides of the origin, so the sign of forward().x tells
    // which one is being faced.
    p1.transform().setPosition({-5, 0, 0});
    GameObject& p2 = w.object("P2");
    p2.setTag("Player");
    p2.transform().setPosition({5, 0, 0});
    auto* t = w.object("Eyes").addComponent<Target>();
    GameObject& watcher = w.object("Watcher");
    auto* l = watcher.addComponent<lookAt>();
    l->enemy = &p1;
    w.frames(1);
    // Both players are active and carry the tag; the one created later is chosen. The watcher
    // faces the other way because its `enemy` was set by hand to the first.
    EXPECT_EQ(t->player.get(), &p2);
    EXPECT_GT(t->transform().forward().x, 0.99f);
    EXPECT_LT(watcher.transform().forward().x, -0.99f);
}

} // namespace
} // namespace pw::test
