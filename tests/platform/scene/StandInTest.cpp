// Stand-ins: a traveller carried across a load takes the place of the new scene's stand-in, and
// the scene's references to the stand-in and its children reach the traveller; a scene chooser may
// give the place to a new object instead; without either the stand-in is built as written.

#include "SceneTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/StandIn.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

/// The traveller's own state (`health`) and its wiring into a scene (`hud`, `hand`).
class Vitals : public Component {
public:
    int health = 100;
    Ref<GameObject> hud;
    Ref<GameObject> hand;
    int loads = 0; ///< sceneLoaded heard
    void sceneLoaded() override { ++loads; }
};

/// A scene's partner of the player: a HUD, a monster.
class Watches : public Component {
public:
    Ref<GameObject> target;
    Ref<Vitals> vitals;
};

/// Part of the player's kit that only some scenes give him.
class Badge : public Component {
public:
    std::string text;
    bool woke = false;
    static inline int wakes = 0;
    void awake() override {
        woke = true;
        ++wakes;
    }
};

/// Picks a template for the stand-in it is named for.
class PicksKind : public Component, public StandInChooser {
public:
    std::string forName;
    TemplateRef kind;
    GameObject* chooseStandIn(std::string_view standIn) override {
        if (standIn != forName || !kind) return nullptr;
        return world().instantiate(kind.name, Vec3(0), Quat(1, 0, 0, 0));
    }
};

PW_REGISTER_COMPONENT(Vitals) {
    type.field("health", &Vitals::health).field("hud", &Vitals::hud).field("hand", &Vitals::hand);
}
PW_REGISTER_COMPONENT(Watches) { type.field("target", &Watches::target).field("vitals", &Watches::vitals); }
PW_REGISTER_COMPONENT(Badge) { type.field("text", &Badge::text); }
PW_REGISTER_COMPONENT(PicksKind) { type.field("forName", &PicksKind::forName).field("kind", &PicksKind::kind); }

// Two scenes with their own player, "Hero", standing in for "Player". The town's hero is bare;
// the ground's gives him a badge and a quiver, and its HUD and monster bind to him and his hand.
constexpr const char* kTown = R"({"objects": [
    {"id": "hero", "name": "Hero", "tag": "Player", "standIn": "Player", "position": [1, 0, 1],
     "components": [{"type": "Vitals", "fields": {"health": 100, "hud": "#town_hud", "hand": "#hero_hand"}}],
     "children": [{"id": "hero_hand", "name": "Hand"}]},
    {"id": "town_hud", "name": "TownHud", "components": [{"type": "Watches", "fields": {"target": "#hero", "vitals": "#hero/Vitals"}}]}]})";
constexpr const char* kGround = R"({"objects": [
    {"id": "ground_hud", "name": "GroundHud", "components": [{"type": "Watches", "fields": {"target": "#g_hero", "vitals": "#g_hero"}}]},
    {"id": "g_hero", "name": "Hero", "tag": "Player", "standIn": "Player", "position": [9, 0, 9], "layer": 3,
     "components": [{"type": "Vitals", "fields": {"health": 250, "hud": "#ground_hud", "hand": "#g_hand"}},
                    {"type": "Badge", "fields": {"text": "fighter"}}],
     "children": [{"id": "g_hand", "name": "Hand"}, {"id": "g_quiver", "name": "Quiver"}]},
    {"id": "monster", "name": "Monster", "components": [{"type": "Watches", "fields": {"target": "#g_hand"}}]},
    {"id": "picker", "name": "Picker", "components": [{"type": "PicksKind", "fields": {"forName": "Player"}}]}]})";

class StandInTest : public ::testing::Test {
protected:
    StandInTest() {
        Log::setEchoToStderr(false);
        Badge::wakes = 0;
        dir.write("build.json", R"({"scenes": ["Town", "Ground", "Menu"], "tags": ["Player"]})");
        dir.scene("Town", kTown);
        dir.scene("Ground", kGround);
        dir.scene("Menu", R"({"objects": [{"id": "menu", "name": "MenuRoot"}]})");
        dir.templ("Sporty", R"({"id": "sporty", "name": "Sporty", "tag": "Player",
            "components": [{"type": "Vitals", "fields": {"health": 80}}],
            "children": [{"id": "sporty_hand", "name": "Hand"}]})");
        scenes = std::make_unique<SceneManager>(world, dir.root());
        listener_ = world.events().listen([this](const Json& e) {
            if (e["type"] == "stand_in") standIns.push_back(e);
        });
    }
    ~StandInTest() override {
        world.events().unlisten(listener_);
        world.clear();
        Log::setEchoToStderr(true);
    }
    GameObject* onlyPlayer() {
        auto players = world.findGameObjectsWithTag("Player").objects;
        EXPECT_EQ(players.size(), 1u) << "one player in the scene";
        return players.empty() ? nullptr : players.front();
    }

    test::SceneDir dir;
    World world;
    std::unique_ptr<SceneManager> scenes;
    std::vector<Json> standIns;

private:
    int listener_ = 0;
};

TEST_F(StandInTest, ATravellerTakesTheStandInsPlaceAndTheScenesReferencesReachHimAndHisChildren) {
    ASSERT_TRUE(scenes->loadScene("Town"));
    world.frame(1 / 60.f);
    GameObject* hero = world.find("Hero");
    ASSERT_TRUE(hero);
    Ref<GameObject> traveller = hero;
    Ref<GameObject> hand = world.find("Hero/Hand");
    auto* vitals = hero->getComponent<Vitals>();
    vitals->health = 42;
    hero->transform().setPosition({3, 0, 3});

    EXPECT_FALSE(world.travel(*world.find("TownHud"), "Player")) << "only the one in the player's place travels";
    EXPECT_TRUE(world.travel(*world.find("Hero/Hand"), "Player")); // a child travels with its whole root
    ASSERT_TRUE(scenes->loadScene("Ground"));
    world.frame(1 / 60.f);

    ASSERT_TRUE(traveller);
    EXPECT_EQ(onlyPlayer(), traveller.get());
    EXPECT_FALSE(world.find("TownHud")) << "the old scene went";
    // His own state stays, his wiring is this scene's.
    EXPECT_EQ(vitals->health, 42);
    EXPECT_EQ(vitals->hud.get(), world.find("GroundHud"));
    EXPECT_EQ(vitals->hand.get(), hand.get()) << "the stand-in's hand is his own";
    EXPECT_EQ(traveller->transform().position(), Vec3(3, 0, 3)) << "a traveller is placed by the scene's spawner, not the file";
    EXPECT_EQ(traveller->layer(), 0);
    EXPECT_EQ(vitals->loads, 1);
    // The scene binds to him: an object reference, a component reference, a child.
    auto* hud = world.find("GroundHud")->getComponent<Watches>();
    EXPECT_EQ(hud->target.get(), traveller.get());
    EXPECT_EQ(hud->vitals.get(), vitals);
    EXPECT_EQ(world.find("Monster")->getComponent<Watches>()->target.get(), hand.get());
    // What the scene gives its player and he lacks, he gets, woken as new.
    auto* badge = traveller->getComponent<Badge>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->text, "fighter");
    EXPECT_TRUE(badge->woke);
    EXPECT_TRUE(world.find("Hero/Quiver"));
    ASSERT_EQ(standIns.size(), 1u);
    EXPECT_EQ(standIns[0]["by"], "traveller");

    // Back through the gate: the town's wiring, the kit the ground gave him kept.
    world.travel(*traveller, "Player");
    ASSERT_TRUE(scenes->loadScene("Town"));
    world.frame(1 / 60.f);
    EXPECT_EQ(onlyPlayer(), traveller.get());
    EXPECT_EQ(vitals->health, 42);
    EXPECT_EQ(vitals->hud.get(), world.find("TownHud"));
    EXPECT_EQ(world.find("TownHud")->getComponent<Watches>()->vitals.get(), vitals);
    EXPECT_EQ(traveller->getComponent<Badge>(), badge);
    EXPECT_EQ(vitals->loads, 2);
}

struct FreshCase {
    const char* name;
    bool travel;       ///< the town's hero went through a gate
    const char* scene; ///< loaded next
    int health;        ///< of the hero there afterwards; 0: no hero
};

class FreshEntry : public StandInTest, public ::testing::WithParamInterface<FreshCase> {};

// Only a traveller is carried: any other load builds the scene's own player, and a scene without a
// stand-in leaves the traveller behind.
TEST_P(FreshEntry, BuildsTheScenesOwnPlayerOrNone) {
    const FreshCase& c = GetParam();
    ASSERT_TRUE(scenes->loadScene("Town"));
    world.frame(1 / 60.f);
    Ref<GameObject> townHero = world.find("Hero");
    townHero->getComponent<Vitals>()->health = 42;
    if (c.travel) world.travel(*townHero, "Player");
    ASSERT_TRUE(scenes->loadScene(c.scene));
    world.frame(1 / 60.f);

    EXPECT_FALSE(townHero);
    EXPECT_EQ(world.traveller("Player"), nullptr);
    GameObject* hero = world.find("Hero");
    ASSERT_EQ(hero != nullptr, c.health > 0);
    if (hero) {
        EXPECT_EQ(hero->getComponent<Vitals>()->health, c.health);
    }
    EXPECT_TRUE(standIns.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FreshEntry,
                         ::testing::Values(FreshCase{"reload_without_a_gate", false, "Town", 100},
                                           FreshCase{"other_scene_without_a_gate", false, "Ground", 250},
                                           FreshCase{"gate_into_a_scene_without_a_player", true, "Menu", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandInTest, ATripEndsWithItsLoadSoTheNextLoadBuildsTheScenesOwnPlayer) {
    ASSERT_TRUE(scenes->loadScene("Town"));
    world.frame(1 / 60.f);
    Ref<GameObject> hero = world.find("Hero");
    world.travel(*hero, "Player");
    ASSERT_TRUE(scenes->loadScene("Ground"));
    world.frame(1 / 60.f);
    ASSERT_TRUE(hero);
    hero->getComponent<Vitals>()->health = 1;
    ASSERT_TRUE(scenes->reloadScene()); // a restart after a death, not a gate
    world.frame(1 / 60.f);
    EXPECT_FALSE(hero);
    EXPECT_EQ(onlyPlayer()->getComponent<Vitals>()->health, 250);
}

TEST_F(StandInTest, AChoosersPickTakesTheStandInsPlaceWiringAndKitAndTheStandInNeverWakes) {
    std::string ground = kGround;
    const std::string picker = R"("forName": "Player")";
    ground.replace(ground.find(picker), picker.size(), picker + R"(, "kind": "Sporty")");
    dir.scene("Ground", ground);
    ASSERT_TRUE(scenes->loadScene("Ground"));
    world.frame(1 / 60.f);

    GameObject* player = onlyPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->name(), "Sporty(Clone)");
    EXPECT_EQ(world.find("Hero"), nullptr) << "the stand-in is gone";
    // The kind's own state, the file's place, layer, wiring, kit and children.
    auto* vitals = player->getComponent<Vitals>();
    EXPECT_EQ(vitals->health, 80);
    EXPECT_EQ(player->transform().position(), Vec3(9, 0, 9));
    EXPECT_EQ(player->layer(), 3);
    EXPECT_EQ(vitals->hud.get(), world.find("GroundHud"));
    EXPECT_EQ(vitals->hand.get(), world.find("Sporty(Clone)/Hand"));
    EXPECT_EQ(vitals->loads, 0) << "a chosen player is new to the scene";
    ASSERT_TRUE(player->getComponent<Badge>());
    EXPECT_EQ(Badge::wakes, 1) << "only the chosen one's badge woke, not the stand-in's";
    EXPECT_TRUE(world.find("Sporty(Clone)/Quiver"));
    auto* hud = world.find("GroundHud")->getComponent<Watches>();
    EXPECT_EQ(hud->target.get(), player);
    EXPECT_EQ(hud->vitals.get(), vitals);
    EXPECT_EQ(world.find("Monster")->getComponent<Watches>()->target.get(), world.find("Sporty(Clone)/Hand"));
    ASSERT_EQ(standIns.size(), 1u);
    EXPECT_EQ(standIns[0]["by"], "chosen");

    // A traveller comes before the chooser.
    Ref<GameObject> chosen = player;
    world.travel(*player, "Player");
    ASSERT_TRUE(scenes->loadScene("Ground"));
    world.frame(1 / 60.f);
    EXPECT_EQ(onlyPlayer(), chosen.get());
}

} // namespace
} // namespace pw
