// The player who walks through a gate is the one who arrives: his status, his attack controller
// and its camera, the scene's camera and monsters bound to him, monsters born later hunting him;
// and a town that walks the kind chosen on the selection screen in its own player's place.

#include "combat/AttackTriggerC.h"
#include "missions/TeleporterC.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/scene/SceneManager.h"
#include "player/SpawnPlayerC.h"
#include "player/VehicleCamera.h"
#include "shell/gameplay.h"
#include "tests/platform/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

// The town and the fighting ground, each with its own husband standing in for the player, its
// camera, its gate, its spawner; the ground has a monster after him and a body that respawns one.
constexpr const char* kTown = R"({"objects": [
    {"id": "husband", "name": "Husband", "tag": "Player", "standIn": "Player", "position": [0, 0, 0],
     "components": [{"type": "StatusC", "fields": {"maxHealth": 300, "health": 300}},
                    {"type": "AttackTriggerC", "fields": {"Maincam": "#town_cam", "attackPoint": "#husband_point"}}],
     "children": [{"id": "husband_point", "name": "AttackPoint"}]},
    {"id": "town_cam", "name": "TownCamera", "tag": "MainCamera", "components": [{"type": "VehicleCamera", "fields": {"target": "#husband"}}]},
    {"id": "town_gate", "name": "TownGate", "components": [{"type": "TeleporterC", "fields": {"teleportToMap": "Ground", "spawnPointName": "FromTown"}}]},
    {"id": "from_ground", "name": "FromGround", "position": [5, 0, 5]},
    {"id": "town_spawner", "name": "PlayerSpawner", "components": [{"type": "SpawnPlayerC", "fields": {"players": [null, "Sporty"]}}]}]})";
constexpr const char* kGround = R"({"objects": [
    {"id": "ground_cam", "name": "GroundCamera", "tag": "MainCamera", "components": [{"type": "VehicleCamera", "fields": {"target": "#g_husband"}}]},
    {"id": "g_husband", "name": "Husband", "tag": "Player", "standIn": "Player", "position": [0, 0, 0],
     "components": [{"type": "StatusC", "fields": {"maxHealth": 300, "health": 300}},
                    {"type": "AttackTriggerC", "fields": {"Maincam": "#ground_cam", "attackPoint": "#g_point"}}],
     "children": [{"id": "g_point", "name": "AttackPoint"}]},
    {"id": "monster", "name": "Monster", "tag": "Enemy", "position": [30, 0, 30],
     "components": [{"type": "StatusC", "fields": {}}, {"type": "AIsetC", "fields": {"followTarget": "#g_husband", "detectRange": 1, "lostSight": 500}}]},
    {"id": "body", "name": "MonsterBody", "components": [{"type": "RespawnMonsterC", "fields": {"enemy": "Monster", "delay": 0.2, "randomPoint": 0}}]},
    {"id": "spawn", "name": "Den", "tag": "SpawnPoint", "position": [40, 0, 40]},
    {"id": "from_town", "name": "FromTown", "position": [-2, 0, -2]},
    {"id": "g_gate", "name": "GroundGate", "components": [{"type": "TeleporterC", "fields": {"teleportToMap": "Town", "spawnPointName": "FromGround"}}]},
    {"id": "g_spawner", "name": "PlayerSpawner", "components": [{"type": "SpawnPlayerC", "fields": {}}]}]})";

class Travel : public ::testing::Test {
protected:
    Travel() {
        Log::setEchoToStderr(false);
        gameplay::count = 0;
        dir.write("build.json", R"({"scenes": ["Town", "Ground"], "tags": ["Player", "MainCamera", "Enemy", "SpawnPoint"]})");
        dir.scene("Town", kTown);
        dir.scene("Ground", kGround);
        dir.templ("Monster", R"({"id": "m", "name": "Monster", "tag": "Enemy", "components": [{"type": "StatusC", "fields": {}},
            {"type": "AIsetC", "fields": {"detectRange": 1, "lostSight": 500}}]})");
        dir.templ("Sporty", R"({"id": "s", "name": "Sporty", "tag": "Player", "components": [{"type": "StatusC", "fields": {"maxHealth": 120, "health": 120}}],
            "children": [{"id": "s_point", "name": "AttackPoint"}]})");
        scenes = std::make_unique<SceneManager>(world, dir.root());
    }
    ~Travel() override {
        world.clear();
        gameplay::count = 0;
        Log::setEchoToStderr(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1 / 60.f);
    }
    /// Walks the player into the named gate of the scene and lets the load happen.
    void through(const char* gate, GameObject& player) {
        world.find(gate)->getComponent<TeleporterC>()->onTriggerEnter(*player.getComponent<StatusC>());
        frames(2);
    }
    std::vector<GameObject*> mainCameras() { return world.findGameObjectsWithTag("MainCamera").objects; }

    test::SceneDir dir;
    World world;
    std::unique_ptr<SceneManager> scenes;
};

TEST_F(Travel, TheHusbandWhoGoesThroughTheGateArrivesWithHisStatusAndOneCameraThatFollowsHim) {
    ASSERT_TRUE(scenes->loadScene("Town"));
    frames(2);
    Ref<GameObject> husband = world.find("Husband");
    ASSERT_TRUE(husband);
    auto* status = husband->getComponent<StatusC>();
    auto* attack = husband->getComponent<AttackTriggerC>();
    status->OnDamage(50, 0);
    const int health = status->health;
    ASSERT_LT(health, 300);
    status->exp = 17;

    through("TownGate", *husband);
    ASSERT_EQ(world.activeScene().name, "Ground");
    ASSERT_TRUE(husband) << "the same husband, not the ground's";
    EXPECT_EQ(world.findGameObjectsWithTag("Player").objects.size(), 1u);
    EXPECT_EQ(status->health, health);
    EXPECT_EQ(status->exp, 17);
    EXPECT_NEAR(glm::distance(husband->transform().position(), Vec3(-2, 0, -2)), 0, 1e-4f) << "at the arrival point";
    // One main camera, the ground's: it follows him and he aims with it.
    GameObject* camera = world.find("GroundCamera");
    ASSERT_EQ(mainCameras().size(), 1u);
    EXPECT_EQ(mainCameras().front(), camera);
    EXPECT_EQ(attack->Maincam.get(), camera);
    EXPECT_EQ(camera->getComponent<Utiltiy::VehicleCamera>()->target.get(), husband.get());
    EXPECT_EQ(attack->attackPoint.get(), world.find("Husband/AttackPoint"));
    EXPECT_EQ(world.find("Monster")->getComponent<AIsetC>()->followTarget.get(), husband.get());

    // A monster born after he came hunts him too, far out of its sight.
    frames(30);
    GameObject* reborn = nullptr; // born at the den, far from the first monster
    for (GameObject* m : world.findGameObjectsWithTag("Enemy").objects)
        if (m->transform().position().x > 35) reborn = m;
    ASSERT_TRUE(reborn) << "the body respawned a monster";
    EXPECT_EQ(reborn->getComponent<AIsetC>()->followTarget.get(), husband.get());

    // And back: the town's camera, the same values.
    through("GroundGate", *husband);
    ASSERT_EQ(world.activeScene().name, "Town");
    ASSERT_TRUE(husband);
    EXPECT_EQ(status->health, health);
    EXPECT_EQ(status->exp, 17);
    EXPECT_NEAR(glm::distance(husband->transform().position(), Vec3(5, 0, 5)), 0, 1e-4f);
    ASSERT_EQ(mainCameras().size(), 1u);
    EXPECT_EQ(attack->Maincam.get(), world.find("TownCamera"));
    EXPECT_EQ(world.find("TownCamera")->getComponent<Utiltiy::VehicleCamera>()->target.get(), husband.get());
}

struct KindCase {
    const char* name;
    int position;         ///< the carousel position chosen
    const char* walker;   ///< the player's object in the town
    int health;
};

class ChosenKind : public Travel, public ::testing::WithParamInterface<KindCase> {};

// The town's own husband is the first kind; another choice walks that kind in his place, with his
// camera and attack controller bound to it.
TEST_P(ChosenKind, WalksTheTownInTheHusbandsPlace) {
    const KindCase& c = GetParam();
    gameplay::count = c.position;
    ASSERT_TRUE(scenes->loadScene("Town"));
    frames(2);
    const auto players = world.findGameObjectsWithTag("Player").objects;
    ASSERT_EQ(players.size(), 1u);
    GameObject* player = players.front();
    EXPECT_EQ(player->name(), c.walker);
    EXPECT_EQ(player->getComponent<StatusC>()->health, c.health);
    auto* attack = player->getComponent<AttackTriggerC>();
    ASSERT_TRUE(attack) << "the kind takes the husband's kit";
    EXPECT_EQ(attack->Maincam.get(), world.find("TownCamera"));
    Transform* point = player->transform().find("AttackPoint");
    ASSERT_TRUE(point);
    EXPECT_EQ(attack->attackPoint.get(), &point->gameObject());
    EXPECT_EQ(world.find("TownCamera")->getComponent<Utiltiy::VehicleCamera>()->target.get(), player);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChosenKind,
                         ::testing::Values(KindCase{"first_choice_is_the_husband", 0, "Husband", 300},
                                           KindCase{"second_choice_is_the_sporty_kind", 1, "Sporty", 120},
                                           KindCase{"a_choice_past_the_list_is_the_husband", 3, "Husband", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pw
