// The monster AI and the companion in a world with physics: noticing by distance and side, the
// chase, melee hits through the target's status, letting go, and following a master.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pw;

namespace {

// A world with physics that records what the AI reports. The physics is declared after the world
// it refers to and so is destroyed before it; tests set up characters, call run and then read hits
// and states.
struct AIWorld {
    World world;
    PhysicsWorld physics{world};
    std::vector<Json> hits;
    std::vector<std::string> states;
    int listener = 0;

    AIWorld() {
        Log::setEchoToStderr(false);
        for (const char* tag : {"Player", "Enemy", "Ally", "Enemy2"}) world.defineTag(tag);
        listener = world.events().listen([this](const Json& e) {
            if (e["type"] == "monster_hit") hits.push_back(e);
            if (e["type"] == "ai_state") states.push_back(e["state"]);
        });
    }
    ~AIWorld() {
        // The listener captures this, and hits and states are destroyed before the world.
        // Unlistening first keeps events raised during the clearing from reaching it, and the
        // clear itself still finds the physics alive.
        world.events().unlisten(listener);
        world.clear();
    }
    // The default of 1000 health lets a target survive several hits of about 100, so a fight ends
    // by death only where a test asks for less.
    GameObject& character(const char* name, const char* tag, Vec3 at, int health = 1000) {
        GameObject& o = world.createObject(name);
        o.setTag(tag);
        o.transform().setPosition(at);
        o.addComponent<SphereCollider>()->radius = 0.4f;
        auto* s = o.addComponent<StatusC>();
        s->health = s->maxHealth = health;
        return o;
    }
    AIsetC& monster(Vec3 at, const char* tag = "Enemy") {
        GameObject& m = character("Monster", tag, at);
        return *m.addComponent<AIsetC>();
    }
    void run(float seconds) {
        // Rounds to whole frames, so float error cannot drop one: 0.25 s is 15 frames.
        for (int i = 0, n = int(std::lround(seconds * 60)); i < n; ++i) world.frame(1.0f / 60);
    }
};

struct NoticeCase {
    const char* what;
    const char* targetTag;
    float distance; ///< target along +x
    bool targetDead;
    FollowState state; ///< after a few frames
    bool closesIn;     ///< the monster walked towards the target
};

class MonsterNotice : public ::testing::TestWithParam<NoticeCase> {};

// The monster stands at the origin with one candidate along +x. At 10 units it is chased, at 16
// ignored and at 1.2 already in reach; its own side, Enemy2 and the dead are passed over even at
// 5.
TEST_P(MonsterNotice, TheStateFollowsTheDistanceAndSideOfTheNearestTarget) {
    const NoticeCase& c = GetParam();
    AIWorld w;
    AIsetC& ai = w.monster({0, 0, 0});
    GameObject& target = w.character("Target", c.targetTag, {c.distance, 0, 0});
    target.getComponent<StatusC>()->dead = c.targetDead;
    w.run(0.25f);
    EXPECT_EQ(ai.followState, c.state);
    const bool noticed = c.state == FollowState::Moving || c.state == FollowState::Pausing;
    // Checked both ways: the target is held while moving or pausing, and must not be held when the
    // monster stays idle.
    EXPECT_EQ(ai.followTarget == &target, noticed);
    EXPECT_EQ(ai.transform().position().x > 0.1f, c.closesIn) << "x " << ai.transform().position().x;
    if (c.closesIn) {
        // 15 frames of 0.05 units make 0.75. The tolerance of 0.06 leaves room for one frame more
        // or less.
        EXPECT_NEAR(ai.transform().position().x, 3 * 0.25f, 0.06f) << "at its speed, 3 units a second";
    }
}

// The last argument names each case after its what field, so those strings must be unique and hold
// only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    Distances, MonsterNotice,
    ::testing::Values(NoticeCase{"player_in_range", "Player", 10, false, FollowState::Moving, true},
                      NoticeCase{"ally_in_range", "Ally", 10, false, FollowState::Moving, true},
                      NoticeCase{"player_beyond_range", "Player", 16, false, FollowState::Idle, false},
                      NoticeCase{"player_in_reach", "Player", 1.2f, false, FollowState::Pausing, false},
                      NoticeCase{"own_side", "Enemy", 5, false, FollowState::Idle, false},
                      NoticeCase{"granny_side", "Enemy2", 5, false, FollowState::Idle, false},
                      NoticeCase{"dead_player", "Player", 5, true, FollowState::Idle, false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MonsterChase, WalksUpHitsOnItsRhythmThroughTheTargetsStatusAndLetsGo) {
    AIWorld w;
    AIsetC& ai = w.monster({0, 0, 0});
    ai.attackDelay = 1;
    ai.damage = 5;
    // The upper bound is exclusive, so 5 is the only value that can be drawn and the spread comes
    // from variance alone.
    ai.damageMax = 6;
    ai.variance = 1;
    ai.gameObject().getComponent<StatusC>()->atk = 95; // a hit of 100, give or take 1 per cent
    GameObject& hero = w.character("Hero", "Player", {6, 0, 0});
    StatusC& heroStatus = *hero.getComponent<StatusC>();
    heroStatus.def = 10;
    w.run(2);
    EXPECT_EQ(ai.followState, FollowState::Pausing) << "6 units at 3 a second: in reach within 2 s";
    EXPECT_LE(std::abs(ai.transform().position().x - 6), ai.attackRange);
    EXPECT_TRUE(w.hits.empty()) << "the first hit lands a full delay after arriving";
    // Brings the total to 3.8 s, short of a third hit near 4.5 s.
    w.run(1.8f); // in reach since about 1.5 s: hits near 2.5 s and 3.5 s
    ASSERT_EQ(w.hits.size(), 2u);
    for (const Json& hit : w.hits) {
        EXPECT_EQ(hit["target"], "Hero");
        const int taken = std::stoi(hit["damage"].get<std::string>());
        EXPECT_GE(taken, 89); // 100 less 10 defence, 1 per cent either way
        EXPECT_LE(taken, 91);
    }
    // Health must have dropped by exactly the reported amounts, so the event and the status agree
    // and nothing else did damage.
    EXPECT_EQ(heroStatus.health, 1000 - std::stoi(w.hits[0]["damage"].get<std::string>()) -
                                     std::stoi(w.hits[1]["damage"].get<std::string>()));
    EXPECT_EQ(w.states, (std::vector<std::string>{"Moving", "Pausing"}));

    // The hero steps well away: chased while within detectRange + lostSight, let go beyond it.
    hero.transform().setPosition({ai.transform().position().x + 19, 0, 0});
    // A target 16 units away is not noticed in the first place, yet 19 is still chased: keeping a
    // target reaches further than finding one. The distance is measured from where the monster
    // stands now.
    w.run(0.1f);
    EXPECT_EQ(ai.followState, FollowState::Moving);
    hero.transform().setPosition({ai.transform().position().x + 25, 0, 0});
    w.run(0.1f);
    EXPECT_EQ(ai.followState, FollowState::Idle);
    EXPECT_FALSE(ai.followTarget);
}

TEST(MonsterChase, AHitThatKillsTheTargetEndsTheFight) {
    AIWorld w;
    AIsetC& ai = w.monster({0, 0, 0});
    ai.attackDelay = 0.5f;
    ai.gameObject().getComponent<StatusC>()->atk = 100;
    // One unit away is within reach from the start. One hit leaves some of the 150 health, and the
    // second takes the rest.
    w.character("Hero", "Player", {1, 0, 0}, 150);
    // With a delay of 0.5 s there is time for a third hit, so a count of two shows that the
    // attacks stopped.
    w.run(2);
    EXPECT_EQ(w.hits.size(), 2u) << "the second hit is the last: the hero is down";
    EXPECT_EQ(ai.followState, FollowState::Idle);
}

TEST(MonsterChase, AFrozenOrDeadMonsterNeitherWalksNorHits) {
    for (bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "frozen");
        AIWorld w;
        AIsetC& ai = w.monster({0, 0, 0});
        ai.attackDelay = 0.2f;
        StatusC& status = *ai.gameObject().getComponent<StatusC>();
        (dead ? status.dead : status.freeze) = true;
        // Near is close enough to be hit and Far is within noticing range, so a monster able to
        // act would have a reason to do either.
        w.character("Near", "Player", {1, 0, 0});
        w.character("Far", "Player", {0, 0, 8});
        w.run(1);
        EXPECT_TRUE(w.hits.empty());
        // Compared exactly, without a tolerance: not even a small step is allowed.
        EXPECT_EQ(ai.transform().position(), Vec3(0));
    }
}

TEST(MonsterPatrol, WithoutATargetItWalksAroundWhereItStarted) {
    AIWorld w;
    AIsetC& ai = w.monster({5, 0, 5});
    ai.patrolRange = 3;
    float farthest = 0;
    bool moved = false;
    for (int i = 0; i < 600; ++i) {
        w.world.frame(1.0f / 60);
        const Vec3 at = ai.transform().position();
        // Takes the larger of the x and z offsets, not the straight distance, so the area allowed
        // is a square. A corner at 3 by 3 passes although it is about 4.24 away.
        farthest = std::max({farthest, std::abs(at.x - 5), std::abs(at.z - 5)});
        // Stays true once set, because the patrol may be back near its start when the loop ends.
        moved = moved || glm::distance(at, Vec3(5, 0, 5)) > 0.5f;
    }
    EXPECT_EQ(ai.followState, FollowState::Patrol);
    EXPECT_TRUE(moved);
    EXPECT_LE(farthest, 3.01f);
    // Placed relative to the monster, since where the patrol has got to is not known beforehand.
    w.character("Hero", "Player", ai.transform().position() + Vec3(4, 0, 0));
    w.run(0.1f);
    EXPECT_EQ(ai.followState, FollowState::Moving) << "a target breaks off the patrol";
}

TEST(Companion, FollowsItsMasterWhileAllowedAndStopsCloseBy) {
    AIWorld w;
    GameObject& master = w.character("Hero", "Player", {10, 0, 0});
    // The pet gets no collider and no StatusC, so following has to work without them.
    GameObject& pet = w.world.createObject("Pet");
    auto* friendAI = pet.addComponent<AIfriendC>();
    friendAI->master = &master;
    w.run(0.5f);
    EXPECT_EQ(friendAI->followState, FollowState::Moving);
    // 30 frames at 4 units a second cover 2 units.
    EXPECT_NEAR(pet.transform().position().x, 2, 0.1f) << "4 units a second";
    w.run(3);
    EXPECT_EQ(friendAI->followState, FollowState::Idle);
    EXPECT_NEAR(pet.transform().position().x, 10 - friendAI->stopDistance, 0.05f);
    friendAI->allowFollowing = false;
    // Moves the master 18 units to the other side, so a pet that still followed would clearly
    // leave its place at 8.
    master.transform().setPosition({-10, 0, 0});
    w.run(1);
    EXPECT_NEAR(pet.transform().position().x, 8, 0.05f) << "told to stay, it stays";
    // Allowed again before the master is destroyed, so that idling afterwards can be put down to
    // the missing master and not to the flag.
    friendAI->allowFollowing = true;
    w.world.destroy(master);
    w.run(1);
    EXPECT_EQ(friendAI->followState, FollowState::Idle) << "no master, no following";
}

} // namespace
