// The simple enemies: the enemy registry across destroys and loads, respawning at spawn points,
// the timid creature's flight and knock-back, the bully's run and catch, the covered area.

#include "characters/EnemyCoveredArea.h"
#include "characters/EnemyRegistry.h"
#include "characters/RespawnMonsterC.h"
#include "characters/WeakAI.h"
#include "characters/bully2.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/StatusC.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "shell/gameplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace pw {
namespace {

/// A world with physics, navigation and templates that make plain named objects.
struct EnemyWorld {
    // The order of these members matters: physics and navigation are built on the world, so it has
    // to be created before them and destroyed after them.
    World world;
    PhysicsWorld physics{world};
    NavMesh nav{world, NavSettings{0.4f, 1.8f, 0.4f, 45, 0.2f, 0.1f, 64}};
    std::vector<Json> events;
    int listener = 0;

    EnemyWorld() {
        Log::setEchoToStderr(false);
        // Static records outlive a single test. Clearing them here and again on the way out keeps
        // an enemy registered by one test from showing up in the next.
        StaticRecords::resetAll();
        for (const char* tag : {"Player", "Enemy", "Enemy2", "SpawnPoint"}) world.defineTag(tag);
        // Stands in for real templates: whatever name is asked for becomes a plain object with
        // "(Clone)" added. Only "Body" gets a component, which brings "Monster" back; that closes
        // the circle from death to body to new monster.
        world.setTemplateFactory([](World& w, std::string_view name, Transform* parent) {
            GameObject& o = w.createObject(std::string(name) + "(Clone)", parent);
            if (name == "Body") o.addComponent<RespawnMonsterC>()->enemy.name = "Monster";
            return &o;
        });
        listener = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    ~EnemyWorld() {
        // Unhooked before the world is cleared, so the clean-up adds nothing to the event list and
        // the callback cannot outlive the fixture it captured.
        world.events().unlisten(listener);
        world.clear();
        StaticRecords::resetAll();
    }
    GameObject& object(const char* name, Vec3 at = Vec3(0), const char* tag = "") {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        // An empty tag leaves the object untagged.
        if (*tag) o.setTag(tag);
        return o;
    }
    GameObject& player(Vec3 at) {
        GameObject& p = object("Player", at, "Player");
        // The bully tests pass this collider to the trigger calls by hand.
        p.addComponent<SphereCollider>()->radius = 0.4f;
        return p;
    }
    void run(float seconds) {
        // Rounds to whole frames of 1/60 s, so 0.05 s is 3 frames and 0.1 s is 6. Cutting off the
        // fraction instead could lose a frame to float error.
        for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) world.frame(1.0f / 60);
    }
    [[nodiscard]] std::vector<GameObject*> named(const std::string& name) const {
        std::vector<GameObject*> out;
        world.visit([&](GameObject& o) {
            // Leaves out objects that are already marked for destruction, since they can still be
            // visited until they are really removed. Returning true keeps the visit going.
            if (o.name() == name && !o.destroyRequested()) out.push_back(&o);
            return true;
        });
        return out;
    }
};

// [SECTION] the enemy registry ---------------------------------------------------------------------

TEST(EnemyRegistry, HandsOutOnlyAnEnemyThatStillExists) {
    EnemyWorld w;
    GameObject& first = w.object("Bandit", {}, "Enemy2");
    GameObject& second = w.object("Thug", {}, "Enemy2");
    EXPECT_EQ(EnemyManager::getEnemy(), nullptr) << "none at start";
    EnemyManager::setEnemy(&first);
    EXPECT_EQ(EnemyManager::getEnemy(), &first);
    EnemyManager::setEnemy(&second);
    EXPECT_EQ(EnemyManager::getEnemy(), &second) << "a later bump replaces the earlier enemy";
    // Asked again before another frame has run, so the registry has to respect the request to
    // destroy and not wait for the object to vanish.
    w.world.destroy(second);
    EXPECT_EQ(EnemyManager::getEnemy(), nullptr) << "destroyed this frame: gone already";
    w.run(0.1f);
    EXPECT_EQ(EnemyManager::getEnemy(), nullptr);

    GameObject& parent = w.object("Gang");
    GameObject& member = w.world.createObject("Member", &parent.transform());
    EnemyManager::setEnemy(&member);
    // Only the parent was told to go. The member was never destroyed directly, yet it must no
    // longer be handed out.
    w.world.destroy(parent);
    EXPECT_EQ(EnemyManager::getEnemy(), nullptr) << "going with its parent";
    EnemyManager::setEnemy(&first);
    // Here the enemy itself still exists, so the null that follows comes from the removal alone.
    EnemyManager::removeEnemy();
    EXPECT_EQ(EnemyManager::getEnemy(), nullptr);
}

TEST(EnemyRegistry, LivesAcrossASceneLoadButNotItsEnemy) {
    EnemyWorld w;
    GameObject& local = w.object("Bandit", {}, "Enemy2");
    GameObject& kept = w.object("Ghost", {}, "Enemy2");
    // Two enemies that differ only in this mark: one goes with its scene, the other survives both
    // unloads.
    w.world.dontDestroyOnLoad(kept);
    EnemyManager::makeInstance();
    EnemyManager::setEnemy(&local);
    w.world.unloadScene();
    EXPECT_EQ(EnemyManager::getEnemy(), nullptr) << "the scene's enemy went with the scene";
    EXPECT_TRUE(EnemyManager::isInstanceExits()) << "the registry itself lives on";
    EnemyManager::setEnemy(&kept);
    w.world.unloadScene();
    EXPECT_EQ(EnemyManager::getEnemy(), &kept) << "an enemy kept across loads stays registered";
    // Looks the registry up by its record name, which shows that its state can be read from
    // outside as JSON.
    EXPECT_EQ(StaticRecords::find("EnemyManager")->read()["existInstance"], true);
    EnemyManager::removeInstance();
    EXPECT_FALSE(EnemyManager::isInstanceExits());
}

// [SECTION] respawning -----------------------------------------------------------------------------

struct RespawnCase {
    const char* what;
    int points;          ///< spawn points in the scene
    float delay;
    // Greatest distance added to the spawn point on x and on z; 0 means exactly on the point.
    float randomPoint;
    float spawnsAt;      ///< seconds until the monster appears; < 0: never
    float bodyGoneAt;    ///< seconds until the body is removed; < 0: never
};

class Respawn : public ::testing::TestWithParam<RespawnCase> {};

TEST_P(Respawn, TheMonsterComesBackAtASpawnPointAfterItsTime) {
    const RespawnCase& c = GetParam();
    EnemyWorld w;
    std::vector<Vec3> points;
    for (int i = 0; i < c.points; ++i) {
        // Spreads the points along x at 10, 20 and 30, at a height of 0.5, so each has a position
        // of its own.
        points.push_back(Vec3(10.0f * float(i + 1), 0.5f, -5.0f));
        w.object("Point", points.back(), "SpawnPoint");
    }
    GameObject& body = w.object("Body(Clone)", {1, 0, 1});
    auto* respawn = body.addComponent<RespawnMonsterC>();
    respawn->enemy.name = "Monster";
    respawn->delay = c.delay;
    respawn->randomPoint = c.randomPoint;
    // Turns empty once the body is really gone, which is how the loop below notices the removal.
    Ref<GameObject> bodyRef = &body;

    // Watches for one second past the later of the two expected times. With no spawn the -1 loses
    // to the body's time, so a body due at 4 s is watched until 5 s, long enough to catch a late
    // spawn too.
    const float end = std::max(c.spawnsAt, c.bodyGoneAt) + 1;
    float spawnedAt = -1, goneAt = -1;
    for (int frame = 1; float(frame) / 60 <= end; ++frame) {
        w.world.frame(1.0f / 60);
        const float t = float(frame) / 60;
        // Keeps the first moment only; a negative value means not seen yet.
        if (spawnedAt < 0 && !w.named("Monster").empty()) spawnedAt = t;
        if (goneAt < 0 && !bodyRef) goneAt = t;
    }
    // When the event is not expected, the measured time must still be negative. Otherwise it may
    // be off by less than 0.05 s, which is 3 frames.
    auto near = [](float actual, float expected) { return expected < 0 ? actual < 0 : std::abs(actual - expected) < 0.05f; };
    EXPECT_TRUE(near(spawnedAt, c.spawnsAt)) << "spawned at " << spawnedAt;
    EXPECT_TRUE(near(goneAt, c.bodyGoneAt)) << "body gone at " << goneAt;
    EXPECT_TRUE(w.named("Monster(Clone)").empty()) << "the copy carries the template's name";
    // Without a spawn point there is no monster whose place or event could be checked.
    if (c.spawnsAt < 0) return;
    ASSERT_EQ(w.named("Monster").size(), 1u);
    const Vec3 at = w.named("Monster")[0]->transform().position();
    bool onAPoint = false;
    // The spread is only ever added. For the point at x 10 and z -5 with a spread of 10, x must
    // lie from 10 to 20 and z from -5 to 5, while the height stays exact. With no spread the
    // monster must stand right on one of the points.
    for (Vec3 p : points)
        onAPoint = onAPoint || (at.x >= p.x && at.x <= p.x + c.randomPoint && at.z >= p.z && at.z <= p.z + c.randomPoint &&
                                at.y == p.y);
    EXPECT_TRUE(onAPoint) << "at " << at.x << ", " << at.y << ", " << at.z;
    // Counts by adding a true or false for each event, so a second respawn of the same monster
    // would fail the test.
    int respawns = 0;
    for (const Json& e : w.events) respawns += e["type"] == "respawn" && e["monster"] == "Monster";
    EXPECT_EQ(respawns, 1);
}

// The columns are points, delay, spread, spawn time and removal time. The body goes one second
// after the delay in all four rows, so a delay of 1.5 s gives 2.5 s. Having no spawn point stops
// the monster but does not keep the body.
INSTANTIATE_TEST_SUITE_P(Timing, Respawn,
                         ::testing::Values(RespawnCase{"defaults", 1, 3, 10, 3, 4},
                                           RespawnCase{"three_points_no_spread", 3, 1.5f, 0, 1.5f, 2.5f},
                                           RespawnCase{"no_spawn_point_body_goes_after_delay_and_one", 0, 3, 10, -1, 4},
                                           RespawnCase{"no_spawn_point_short_delay", 0, 0.5f, 10, -1, 1.5f}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(RespawnKeep, ABodyThatStaysNeitherRespawnsNorGoesAndTheSpiderLiesHigher) {
    EnemyWorld w;
    w.object("Point", {5, 0, 5}, "SpawnPoint");
    // The bodies are set up alike except for their names, so the difference in height can only
    // come from the name.
    for (const char* name : {"Wolf_death(Clone)", "Spider_death(Clone)"}) {
        GameObject& body = w.object(name, {0, 1, 0});
        auto* r = body.addComponent<RespawnMonsterC>();
        r->enemy.name = "Monster";
        r->dontDestroy = true;
    }
    // Longer than the 3 s delay and the extra second after which a body otherwise goes.
    w.run(6);
    EXPECT_TRUE(w.named("Monster").empty());
    ASSERT_EQ(w.named("Wolf_death(Clone)").size(), 1u);
    ASSERT_EQ(w.named("Spider_death(Clone)").size(), 1u);
    EXPECT_FLOAT_EQ(w.named("Wolf_death(Clone)")[0]->transform().position().y, 1);
    // The spider's body was placed at height 1 and is raised by 2; the wolf's stays where it was
    // put.
    EXPECT_FLOAT_EQ(w.named("Spider_death(Clone)")[0]->transform().position().y, 3);
}

TEST(RespawnKeep, AMonsterKilledThroughItsStatusComesBack) {
    EnemyWorld w;
    w.object("Point", {-8, 0, 4}, "SpawnPoint");
    GameObject& monster = w.object("Monster", {3, 0, 0}, "Enemy");
    auto* status = monster.addComponent<StatusC>();
    // Names the template made on death. The factory turns it into "Body(Clone)" and gives it the
    // respawn component, so nothing in this test starts the respawn directly.
    status->deathBody.name = "Body";
    w.run(0.1f);
    // The call returns the damage dealt as text.
    EXPECT_EQ(status->OnDamage(500, 0), "500");
    w.run(0.1f);
    EXPECT_TRUE(w.named("Monster").empty()) << "dead and gone";
    EXPECT_EQ(w.named("Body(Clone)").size(), 1u) << "its body lies where it died";
    w.run(3);
    ASSERT_EQ(w.named("Monster").size(), 1u);
    // The point lies at x -8, and the body keeps its own spread setting, so the monster may appear
    // up to 10 units further along x, at 2.
    EXPECT_GE(w.named("Monster")[0]->transform().position().x, -8);
    EXPECT_LE(w.named("Monster")[0]->transform().position().x, 2);
}

// [SECTION] the timid creature --------------------------------------------------------------------

struct Critter {
    WeakAI* ai;
    StatusC* status;
    GameObject* model;
};
Critter critter(EnemyWorld& w, Vec3 at = Vec3(0)) {
    GameObject& o = w.object("Critter", at, "Enemy");
    auto* status = o.addComponent<StatusC>();
    // Sets both values, because the creature counts as hurt as soon as its health is below its
    // maximum.
    status->health = status->maxHealth = 30;
    // A separate child, because fleeing turns the model while the creature itself keeps facing
    // forward and runs backwards.
    GameObject& model = w.world.createObject("Model", &o.transform());
    auto* ai = o.addComponent<WeakAI>();
    ai->mainModel = &model;
    return {ai, status, &model};
}
// Brings the angle into the range from -180 to 180, so 270 reads as -90 and a full turn as 0. A
// half turn may come out with either sign, which is why callers take its absolute value.
float yawOf(const GameObject& o) { return std::remainder(o.transform().localEulerAngles().y, 360.0f); }

struct FleeCase {
    const char* what;
    int health;           ///< of 30
    float playerDistance; ///< straight ahead of the creature
    bool flees;
};

class Flee : public ::testing::TestWithParam<FleeCase> {};

TEST_P(Flee, RunsBackwardsFromAPlayerInRangeForItsTurnDelay) {
    const FleeCase& c = GetParam();
    EnemyWorld w;
    Critter cr = critter(w);
    cr.status->health = c.health;
    w.player({0, 0, c.playerDistance});
    // Three frames are enough for the creature to notice the player, and short enough that the
    // flight has hardly begun.
    w.run(0.05f);
    EXPECT_EQ(cr.ai->RunningInRange, c.flees);
    EXPECT_EQ(cr.ai->followState, c.flees ? FollowState::Moving : FollowState::Idle);
    EXPECT_EQ(cr.ai->followTarget != nullptr, c.flees);
    if (!c.flees) return;
    EXPECT_NEAR(std::abs(yawOf(*cr.model)), 180, 0.01f) << "the model turns away while it runs";
    // Carries the clock just past the 4 s flight. At 4 units a second the creature covers 16
    // units, and since the player stands on +z it must end near z -16.
    w.run(4); // turnDelay 4 s at speed 4
    EXPECT_FALSE(cr.ai->RunningInRange);
    EXPECT_EQ(cr.ai->followState, FollowState::Idle);
    EXPECT_NEAR(yawOf(*cr.model), 0, 0.01f) << "and back once the flight ends";
    const Vec3 at = cr.ai->transform().position();
    EXPECT_NEAR(at.z, -16, 0.2f) << "backwards, away from the player, 4 units a second";
    // Without random turns it runs straight back, so it must not drift sideways.
    EXPECT_NEAR(at.x, 0, 1e-3f);
}

// Each pair brackets one range. Unhurt, it flees at 10 but not at 20 units. Having lost a single
// point of 30, it already flees at 110 but not at 125.
INSTANTIATE_TEST_SUITE_P(Ranges, Flee,
                         ::testing::Values(FleeCase{"unhurt_near", 30, 10, true}, FleeCase{"unhurt_far", 30, 20, false},
                                           FleeCase{"hurt_far", 29, 110, true}, FleeCase{"hurt_too_far", 29, 125, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(WeakAIFlight, SeveralPlayerCollidersStartOneFlightAndLeaveTheModelStraight) {
    EnemyWorld w;
    Critter cr = critter(w);
    w.player({0, 0, 3});
    w.player({2, 0, 3});
    // A fixed seed makes the random choice of direction the same on each run.
    w.world.random().seed(11);
    cr.ai->allowTurn = true;
    w.run(0.05f);
    ASSERT_TRUE(cr.ai->RunningInRange);
    const float turned = yawOf(*cr.model);
    // Compares the model with one turn by the chosen angle, ignoring full circles. Turning twice
    // would give 360 instead of 180, or 180 instead of 90, and leave a clear difference.
    EXPECT_NEAR(std::remainder(turned - float(cr.ai->angle), 360.0f), 0, 0.01f) << "turned once, not once per collider";
    w.run(4.1f);
    EXPECT_NEAR(yawOf(*cr.model), 0, 0.01f);
}

TEST(WeakAIFlight, RandomDirectionsAreBackLeftOrRightWithTheirTurn) {
    EnemyWorld w;
    Critter cr = critter(w);
    std::set<int> angles;
    // Draws often enough for all three directions to turn up, since the final check wants the
    // complete set and not just valid pairs.
    for (int i = 0; i < 60; ++i) {
        cr.ai->randomDirection();
        const Vec3 d = cr.ai->runDirection;
        const int a = cr.ai->angle;
        angles.insert(a);
        if (a == 180) EXPECT_EQ(d, Vec3(0, 0, -1));
        else if (a == -90) EXPECT_EQ(d, Vec3(-1, 0, 0));
        else if (a == 90) EXPECT_EQ(d, Vec3(1, 0, 0));
        else ADD_FAILURE() << "angle " << a;
    }
    EXPECT_EQ(angles, (std::set<int>{-90, 90, 180}));
}

TEST(WeakAIFlinch, AHitKnocksItBackUnlessItIsStable) {
    for (bool stable : {false, true}) {
        SCOPED_TRACE(stable ? "stable" : "not stable");
        EnemyWorld w;
        Critter cr = critter(w);
        cr.ai->stability = stable;
        w.run(0.05f);
        // Sent by name as another component would send it: the outer array is the argument list
        // and the inner one the vector.
        cr.ai->gameObject().sendMessage("Flinch", Json::array({Json::array({0, 0, 1})}));
        // Read before another frame runs, because the message takes effect at once and the flinch
        // is soon over.
        EXPECT_EQ(cr.ai->flinch, !stable);
        w.run(0.5f);
        EXPECT_FALSE(cr.ai->flinch) << "a flinch lasts 0.2 s";
        // 6 times 0.2 gives 1.2 units. The tolerance of 0.12 allows for about one frame of
        // movement, which is 0.1.
        EXPECT_NEAR(cr.ai->transform().position().z, stable ? 0 : -1.2f, 0.12f) << "6 units a second for 0.2 s, backwards";
        EXPECT_EQ(cr.ai->followState, stable ? FollowState::Idle : FollowState::Moving);
    }
}

TEST(WeakAIFlinch, APlayersAttackObjectHurtsItAndSendsItFleeingFromFarther) {
    EnemyWorld w;
    Critter cr = critter(w);
    // Gives the attack something to hit. The trigger call below is made by hand, so the shot does
    // not have to fly there.
    auto* body = cr.ai->gameObject().addComponent<SphereCollider>();
    w.player({0, 0, 30}); // beyond the unhurt 15 units
    GameObject& shot = w.object("Shot", {0, 1, 1});
    auto* attack = shot.addComponent<BulletStatusC>();
    attack->shooterTag = "Player";
    attack->totalDamage = 10;
    attack->flinch = true;
    w.run(0.05f);
    EXPECT_FALSE(cr.ai->RunningInRange);
    attack->onTriggerEnter(*body);
    // The attack's 10 points come off the full 30. Being hurt widens the range at which the
    // creature flees, so the player who stood too far away before now sets it running.
    EXPECT_EQ(cr.status->health, 20);
    EXPECT_TRUE(cr.ai->flinch) << "the flinch reached it by name";
    w.run(0.05f);
    EXPECT_TRUE(cr.ai->RunningInRange) << "hurt, it runs from a player 30 units away";
}

TEST(WeakAIFlinch, AFlinchDuringAFlightDoesNotAddToIt) {
    EnemyWorld w;
    Critter cr = critter(w);
    // Keeps the flight going beyond the half second that is measured, so all of the measured
    // movement belongs to it.
    cr.ai->turnDelay = 1;
    w.player({0, 0, 3});
    w.run(0.05f);
    ASSERT_TRUE(cr.ai->RunningInRange);
    const float before = cr.ai->transform().position().z;
    cr.ai->Flinch(Vec3(0));
    w.run(0.5f);
    // Half a second at 4 units a second gives 2 units. A flinch on top would add 6 times 0.2 and
    // make it 3.2, well outside the tolerance.
    EXPECT_NEAR(cr.ai->transform().position().z - before, -2, 0.1f) << "only the flight's 4 units a second";
}

// [SECTION] the bully ----------------------------------------------------------------------------

std::shared_ptr<const AnimatorControllerData> bullyController() {
    // Parsed on first use and then shared by the tests. It holds just the states and switches they
    // need; Hit and Death_1 do not loop.
    static auto data = parseAnimatorController(Json::parse(R"({
        "parameters": {"run": "bool", "anger": "bool"},
        "layers": [{"name": "Base", "states": [{"name": "idle"}, {"name": "run"}, {"name": "Hit", "loop": false},
                                               {"name": "Death_1", "loop": false}]}]})"),
                                               "TestBully", "SimpleEnemiesTest.cpp");
    return data;
}

// Plain pointers to the components of one bully, which belongs to the world.
struct Bully {
    bully2* bully;
    Animator* animator;
    NavAgent* agent;
};
Bully bully(EnemyWorld& w, Vec3 at) {
    GameObject& o = w.object("Bully", at);
    // The agent and the animator, with its controller, are in place before the bully component is
    // added.
    auto* agent = o.addComponent<NavAgent>();
    agent->speed = 6;
    auto* animator = o.addComponent<Animator>();
    animator->setControllerData(bullyController());
    auto* b = o.addComponent<bully2>();
    return {b, animator, agent};
}

TEST(Bully, RunsToItsTargetAndStopsWithinFiveUnits) {
    EnemyWorld w;
    // The floor reaches from -20 to 20 on x, so both the start at -12 and the gate at 12 lie on
    // it.
    w.object("Floor", {0, -0.5f, 0}).addComponent<BoxCollider>()->size = {40, 1, 40};
    Bully b = bully(w, {-12, 0, 0});
    b.bully->Target = &w.object("Gate", {12, 0, 0});
    w.run(0.1f);
    // Switched on beforehand, so that finding it off afterwards proves that RunAway clears it.
    b.animator->setBool("anger", true);
    b.bully->RunAway();
    EXPECT_TRUE(b.bully->running);
    EXPECT_TRUE(b.animator->getBool("run"));
    EXPECT_FALSE(b.animator->getBool("anger"));
    float stoppedAt = 1e9f;
    // Ends on arrival or after ten seconds. The way is 24 units less the 5 at which he stops, a
    // little over 3 s at speed 6.
    for (int frame = 0; frame < 60 * 10 && b.bully->running; ++frame) w.world.frame(1.0f / 60);
    stoppedAt = glm::distance(b.bully->transform().position(), Vec3(12, 0, 0));
    EXPECT_FALSE(b.bully->running) << "still running after 10 s";
    // The allowance of 0.2 is the way he covers in two frames.
    EXPECT_LE(stoppedAt, bully2::kArriveDistance + 0.2f);
    EXPECT_GT(stoppedAt, 3.0f) << "it stops on arrival, not at the gate itself";
    EXPECT_FALSE(b.animator->getBool("run"));
}

TEST(Bully, CaughtItStopsAndPlaysTheHit) {
    EnemyWorld w;
    w.object("Floor", {0, -0.5f, 0}).addComponent<BoxCollider>()->size = {40, 1, 40};
    Bully b = bully(w, {-12, 0, 0});
    b.bully->Target = &w.object("Gate", {12, 0, 0});
    w.run(0.1f);
    b.bully->RunAway();
    w.run(0.5f);
    const float x = b.bully->transform().position().x;
    EXPECT_GT(x, -12) << "on its way";
    b.bully->gotCought();
    EXPECT_FALSE(b.bully->running);
    // Clearing the running flag alone would leave the agent heading for the gate, so it has to be
    // switched off as well.
    EXPECT_FALSE(b.agent->enabled());
    w.run(0.5f);
    EXPECT_NEAR(b.bully->transform().position().x, x, 0.3f) << "the caught bully stays where it was caught";
    EXPECT_EQ(b.animator->currentStateName(0), "Hit");
}

TEST(Bully, ANearbyPlayerSeesTheButtonOfTheChosenVehicle) {
    struct Case {
        int count;
        int lit; ///< button switched on; -1: none
    };
    // The count is the index of the button to show, so 0 lights the first and 2 the last of three.
    // With 3 the index lies past the end, and no button may come on.
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{3, -1}}) {
        SCOPED_TRACE(c.count);
        EnemyWorld w;
        Bully b = bully(w, {0, 0, 0});
        for (int i = 0; i < 3; ++i) b.bully->Push2.emplace_back(&w.object("PushButton"));
        for (auto& button : b.bully->Push2) button->setActive(false);
        gameplay::count = c.count; // three buttons: vehicle 3 has none
        GameObject& p = w.player({1, 0, 0});
        Collider& playerCollider = *p.getComponent<Collider>();
        b.bully->onTriggerEnter(playerCollider);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b.bully->Push2[std::size_t(i)]->activeSelf(), i == c.lit) << "button " << i;
        b.bully->onTriggerExit(playerCollider);
        for (auto& button : b.bully->Push2) EXPECT_FALSE(button->activeSelf());
    }
}

TEST(Bully, CaughtHeStaysCaughtAndTheButtonIsNotOfferedAgain) {
    EnemyWorld w;
    Bully b = bully(w, {0, 0, 0});
    GameObject& button = w.object("CatchButton");
    b.bully->Push2.emplace_back(&button);
    // The count is global and may hold another test's value, so it is set here to choose the one
    // button.
    gameplay::count = 0;
    GameObject& p = w.player({1, 0, 0});
    Collider& playerCollider = *p.getComponent<Collider>();
    b.bully->onTriggerEnter(playerCollider);
    ASSERT_TRUE(button.activeSelf());
    b.bully->gotCought();
    EXPECT_FALSE(button.activeSelf()) << "the button goes with the catch";
    b.bully->gotCought(); // a second tap before the button went
    b.bully->onTriggerExit(playerCollider);
    // Leaves and comes back, the step that would normally light the button, to show that being
    // caught lasts.
    b.bully->onTriggerEnter(playerCollider);
    EXPECT_FALSE(button.activeSelf()) << "coming near again offers nothing";
    int caught = 0;
    // The default text covers events that carry no type. Two calls to gotCought must still add up
    // to a single event.
    for (const Json& e : w.events) caught += e.value("type", "") == "bully_caught";
    EXPECT_EQ(caught, 1);
}

// [SECTION] the covered area -------------------------------------------------------------------------

TEST(EnemyCoveredArea, TheAreaGoesOnceTheDeathPlays) {
    EnemyWorld w;
    GameObject& enemy = w.object("Enemy");
    auto* animator = enemy.addComponent<Animator>();
    // Borrowed from the bully tests because it has a Death_1 state.
    animator->setControllerData(bullyController());
    GameObject& area = w.object("Area");
    auto* covered = enemy.addComponent<EnemyCoveredArea>();
    covered->bounds = &area;
    w.run(0.2f);
    EXPECT_TRUE(area.activeSelf()) << "alive: the area stays";
    // Enters the death state directly; the component watches the animator and needs no call of its
    // own.
    animator->play("Death_1");
    w.run(0.1f);
    EXPECT_FALSE(area.activeSelf());
    // Having hidden the area, the component switches itself off, as it has nothing left to wait
    // for.
    EXPECT_FALSE(covered->enabled());
}

} // namespace
} // namespace pw
