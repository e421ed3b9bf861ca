// The kit's components in a world: hits, death, growth, attack objects on contact, the snapshot.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MovementGate.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/store/Store.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace pw;

namespace {

/// Stands in for the level director and the flinch receiver: it counts what reaches it by name.
class Listener : public Component {
public:
    int failures = 0;
    std::vector<Vec3> flinches;
    void TriggerFail() { ++failures; }
    void Flinch(Vec3 dir) { flinches.push_back(dir); }
};
// The ops are registered by name because the components under test reach this class that way,
// without knowing its C++ type.
PW_REGISTER_COMPONENT(Listener) { type.op("TriggerFail", &Listener::TriggerFail).op("Flinch", &Listener::Flinch); }

/// Stands in for the mission scene's level director, found by its registered name.
class DirectorStandIn : public Component {
public:
    int failures = 0;
    void TriggerFail() { ++failures; }
};
// The registered name differs from the C++ class name. A lookup for "LevelManager" finds this
// type, while Listener above is found under its own name.
PW_REGISTER_COMPONENT_NAMED(DirectorStandIn, "LevelManager") { type.op("TriggerFail", &DirectorStandIn::TriggerFail); }

// Shared by the TEST_F cases: a world with its tags, a template factory and an event listener. The
// last two capture this and write into made and deaths, so a test reads there what the components
// instantiated and reported.
struct KitFixture : ::testing::Test {
    World world;
    std::vector<std::string> made; ///< templates instantiated, in order
    std::vector<Json> deaths;      ///< player_death events

    KitFixture() {
        for (const char* tag : {"Player", "Enemy", "Ally", "Wall"}) world.defineTag(tag);
        // Builds a bare object named after the template, so world.find can look it up by that
        // name. Only "Popup" gets a component, since a test reads the number shown from it.
        world.setTemplateFactory([this](World& w, std::string_view name, Transform* parent) {
            made.emplace_back(name);
            GameObject& o = w.createObject(std::string(name), parent);
            if (name == "Popup") o.addComponent<DamagePopupC>();
            return &o;
        });
        world.events().listen([this](const Json& e) {
            if (e["type"] == "player_death") deaths.push_back(e);
        });
    }
    // Sets health and maxHealth alike, so a test can compare with a full bar. The reference
    // returned is good only as long as the object lives.
    StatusC& character(const char* name, const char* tag, int health = 100) {
        GameObject& o = world.createObject(name);
        o.setTag(tag);
        auto* s = o.addComponent<StatusC>();
        s->health = s->maxHealth = health;
        return *s;
    }
    // Presets totalDamage to 30 instead of rolling it, so contact tests can expect exact numbers.
    // Only a test that calls Setting replaces it with a roll.
    BulletStatusC& shot(const char* shooterTag) {
        GameObject& o = world.createObject("Shot");
        auto* b = o.addComponent<BulletStatusC>();
        b->shooterTag = shooterTag;
        b->totalDamage = 30;
        b->Popup.name = "Popup";
        b->hitEffect.name = "Spark";
        return *b;
    }
    void step() { world.frame(1.0f / 60); }
};

TEST_F(KitFixture, AHitTakesHealthLessDefenceAndDeathLeavesTheBody) {
    StatusC& monster = character("Monster", "Enemy", 50);
    monster.def = 5;
    monster.addDef = 3;
    monster.buffDef = 2;
    monster.deathBody.name = "Corpse";
    step();
    // The three defence values add up to 5 + 3 + 2 = 10, so 30 takes 20 and health falls from 50
    // to 30.
    EXPECT_EQ(monster.OnDamage(30, 0), "20");
    EXPECT_EQ(monster.health, 30);
    monster.dodge = true;
    EXPECT_EQ(monster.OnDamage(30, 0), "Evaded");
    EXPECT_EQ(monster.health, 30);
    monster.dodge = false;
    EXPECT_EQ(monster.OnDamage(5, 0), "0"); // under the defence: no healing
    EXPECT_EQ(monster.health, 30);
    // Taken while the monster is alive, because the plain reference must not be used once the
    // object is gone. The Ref turns false instead.
    Ref<GameObject> body = &monster.gameObject();
    monster.OnDamage(100, 0);
    // The hit takes 100 - 10 = 90 with 30 health left, and health stops at 0 rather than at -60.
    EXPECT_EQ(monster.health, 0);
    EXPECT_TRUE(monster.dead);
    EXPECT_EQ(made, std::vector<std::string>{"Corpse"});
    EXPECT_EQ(monster.OnDamage(100, 0), ""); // the dead take nothing more
    // The object outlives OnDamage, which is why the lines above can still read it; it is gone
    // after the next frame.
    step();
    EXPECT_FALSE(body);
}

TEST_F(KitFixture, ThePlayersDeathReachesTheDirectorByName) {
    GameObject& director = world.createObject("LevelManager");
    auto* listener = director.addComponent<Listener>();
    struct Case {
        const char* tag;
        bool withBody;
        int failures;
    } cases[] = {{"Player", true, 1}, {"Player", false, 1}, {"Enemy", true, 0}};
    // The counter is reset for each case, so the expected value is the reports from one death. A
    // player's death is reported with or without a body template, an enemy's is not.
    for (const Case& c : cases) {
        listener->failures = 0;
        StatusC& s = character("Someone", c.tag, 10);
        // Hands the director over directly, so the report goes to the Listener on this object and
        // no search of the scene is needed.
        s.levelManager = &director;
        if (c.withBody) s.deathBody.name = "Corpse";
        step();
        s.OnDamage(50, 0);
        EXPECT_EQ(listener->failures, c.failures) << c.tag << (c.withBody ? " with" : " without") << " a body";
        step();
    }
}

TEST_F(KitFixture, APlayerDeathFindsTheScenesDirectorOrRestartsTheScene) {
    // No levelManager set: the scene's level director is found by its registered name.
    GameObject& director = world.createObject("Director");
    auto* standIn = director.addComponent<DirectorStandIn>();
    StatusC& husband = character("Husband", "Player", 10);
    step();
    husband.OnDamage(50, 0);
    // OnDamage has already run the death. The direct call checks that a repeat adds neither a
    // second TriggerFail nor a second event.
    husband.Death(); // said again before the body goes: still one report
    EXPECT_EQ(standIn->failures, 1);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["object"], "Husband");
    EXPECT_EQ(deaths[0]["outcome"], "fail");
    step();
    // A scene without a director: the death restarts the scene (there is no scene service in
    // this world, which is an error of its own), and nothing is left waiting for a failure.
    world.destroy(director);
    StatusC& wife = character("Wife", "Player", 10);
    step();
    Log::setEchoToStderr(false);
    wife.OnDamage(50, 0);
    // Asserted rather than expected, because indexing deaths[1] in a shorter vector would be
    // undefined behaviour.
    ASSERT_EQ(deaths.size(), 2u);
    EXPECT_EQ(deaths[1]["object"], "Wife");
    EXPECT_EQ(deaths[1]["outcome"], "restart");
    step();
}

TEST(KitMovementGate, TheMotorAndTheFreezeAilmentHoldTheCharacterStill) {
    // The full truth table of the two flags: movement is allowed only with canControl on and
    // freeze off.
    struct Case {
        bool canControl;
        bool freeze;
        bool allowed;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}, {false, true, false}};
    World world;
    for (const Case& c : cases) {
        GameObject& player = world.createObject("Player");
        // The motor and the status sit on the root, so asking about this child works only if the
        // gate looks up through its parents.
        GameObject& model = world.createObject("Model", &player.transform());
        auto* motor = player.addComponent<CharacterMotorC>();
        auto* status = player.addComponent<StatusC>();
        motor->canControl = c.canControl;
        status->freeze = c.freeze;
        EXPECT_EQ(movementAllowed(player), c.allowed) << c.canControl << c.freeze;
        EXPECT_EQ(movementAllowed(model), c.allowed) << "the model below the root, " << c.canControl << c.freeze;
        // Both flags are put back with no frame in between, so the gate has to answer from their
        // present values and not from a remembered one.
        motor->canControl = true;
        status->freeze = false;
        EXPECT_TRUE(movementAllowed(player)) << "opened again";
        world.destroy(player);
        world.frame(1.0f / 60);
    }
}

TEST_F(KitFixture, ElementEffectivenessScalesTheHit) {
    StatusC& s = character("Golem", "Enemy", 500);
    // The element number is the index into this list: element 1 reads 200, so 40 becomes 80, and
    // element 2 reads 50, giving 20. An index past the end, such as 9, leaves the hit at 40.
    s.elementEffective = {100, 200, 50};
    step();
    EXPECT_EQ(s.OnDamage(40, 1), "80");
    EXPECT_EQ(s.OnDamage(40, 2), "20");
    EXPECT_EQ(s.OnDamage(40, 9), "40"); // an element it has no entry for
}

TEST_F(KitFixture, GainingExperienceWithoutAThresholdEnds) {
    StatusC& s = character("Hero", "Player");
    // Taking 0 off the experience would never bring it under a threshold of 0, so levelling must
    // not start at all. The points are still kept.
    s.maxExp = 0; // a missing "PlayerMaxEXP" reads 0
    step();
    s.gainEXP(500);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.exp, 500);
    s.maxExp = 100;
    // A gain of 0 still runs the level check, which now spends the stored 500. Each threshold is
    // the last times 1.25, truncated: 100, 125, 156, 195.
    s.gainEXP(0);
    // 500 over 100, then 400 over 125, then 275 over 156: three levels, 119 left towards 195.
    EXPECT_EQ(s.level, 4);
    EXPECT_EQ(s.exp, 119);
    EXPECT_EQ(s.maxExp, 195);
    EXPECT_EQ(s.health, s.maxHealth);
}

TEST_F(KitFixture, SettingStampsTheShooterAndRollsFromTheWorldsSeed) {
    GameObject& hero = world.createObject("Hero");
    // Starts with the opposite tag, so the check below shows that Setting overwrites it.
    BulletStatusC& b = shot("Enemy");
    b.damage = 10;
    b.damageMax = 20;
    b.variance = 0; // clamped to 1 before the roll
    world.random().seed(3);
    b.Setting(30, 900, "Player", &hero);
    EXPECT_EQ(b.shooterTag, "Player");
    EXPECT_EQ(b.shooter.get(), &hero);
    EXPECT_EQ(b.variance, 1);
    // The lowest draw is 10 and the lowest percentage 99: 40 x 0.99 = 39.6, truncated to 39. The
    // 900 passed as magic must not count for the default attack type.
    EXPECT_GE(b.totalDamage, 39); // (30 + 10) x 99 %
    // damageMax is exclusive, so the highest draw is 19: 30 + 19 = 49 at 100 per cent.
    EXPECT_LE(b.totalDamage, 49);
    int first = b.totalDamage;
    // Seeding again replays the same draws. Without it the second roll would carry on in the
    // sequence and could differ.
    world.random().seed(3);
    b.Setting(30, 900, "Player", &hero);
    EXPECT_EQ(b.totalDamage, first);
    b.AttackType = kit::AttackType::Magic;
    b.Setting(30, 900, "Player", &hero);
    // Magic uses the 900 instead of the 30: at the least 910 x 0.99 = 900.9, truncated to 900.
    EXPECT_GE(b.totalDamage, 900);
}

TEST_F(KitFixture, AShotHurtsTheOtherSideShowsTheNumberAndIsSpent) {
    struct Case {
        const char* shooter;
        const char* target;
        bool penetrate, flinch;
        int health;      ///< the target's health after the contact
        bool shotSurvives;
        std::vector<std::string> made;
    } cases[] = {
        {"Player", "Enemy", false, false, 70, false, {"Popup", "Spark"}},
        {"Player", "Enemy", true, true, 70, true, {"Popup", "Spark"}},
        {"Enemy", "Ally", false, true, 70, false, {"Popup", "Spark"}},
        {"Player", "Player", false, true, 100, true, {}},
        {"Enemy", "Wall", false, false, 100, true, {}},
    };
    for (const Case& c : cases) {
        made.clear();
        StatusC& target = character("Target", c.target);
        // Three along x and four along z puts the target 5 units from a shot at the origin, so the
        // flinch direction is the unit vector (0.6, 0, 0.8).
        target.transform().setPosition({3, 0, 4});
        auto* listener = target.gameObject().addComponent<Listener>();
        BulletStatusC& b = shot(c.shooter);
        b.penetrate = c.penetrate;
        b.flinch = c.flinch;
        // Held as a Ref because a spent shot is gone after the next step, when b may no longer be
        // touched.
        Ref<GameObject> shotObject = &b.gameObject();
        step();
        // Delivers the contact by hand: the fixture has no physics world to find it.
        world.sendTriggerEnter(b.gameObject(), target);
        const std::string what = std::string(c.shooter) + " -> " + c.target;
        EXPECT_EQ(target.health, c.health) << what;
        EXPECT_EQ(made, c.made) << what;
        const bool hit = c.health != 100;
        // A flinch needs both a hit and the flag. The player-on-player case sets the flag but does
        // no damage, so nothing may arrive.
        ASSERT_EQ(listener->flinches.size(), hit && c.flinch ? 1u : 0u) << what;
        if (!listener->flinches.empty()) {
            EXPECT_NEAR(listener->flinches[0].x, 0.6f, 1e-5f);
            EXPECT_NEAR(listener->flinches[0].z, 0.8f, 1e-5f);
        }
        if (hit) {
            GameObject* popup = world.find("Popup");
            ASSERT_NE(popup, nullptr) << what;
            EXPECT_EQ(popup->getComponent<DamagePopupC>()->damage, "30");
        }
        step();
        EXPECT_EQ(static_cast<bool>(shotObject), c.shotSurvives) << what;
        // Runs a little over half a second of frames, by which time the pop-up must be gone. That
        // also keeps the next case from finding this one's pop-up by name.
        for (float t = 0; t < 0.6f; t += 1.0f / 60) step();
        EXPECT_EQ(world.find("Popup"), nullptr) << "the pop-up removes itself";
        world.destroy(target.gameObject());
        // Shots that penetrated or did no damage are still there and have to be removed; for a
        // spent one the Ref is already false.
        if (shotObject) world.destroy(*shotObject);
        step();
    }
}

TEST_F(KitFixture, TheSnapshotCarriesTheTempKeys) {
    StatusC& s = character("Hero", "Player");
    s.characterName = "Dad";
    s.characterId = 2;
    s.level = 4;
    s.atk = 11;
    s.def = 12;
    s.matk = 13;
    s.mdef = 14;
    s.exp = 15;
    s.maxExp = 160;
    s.maxHealth = 170;
    s.maxMana = 180;
    s.statusPoint = 19;
    // The process id keeps test runs at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pw_kit_snapshot_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        // The inner block ends the store's life before the directory under it is removed.
        auto store = Store::open(dir);
        ASSERT_TRUE(store);
        step();
        EXPECT_FALSE(s.saveSnapshot()); // no store in this world yet
        world.services().provide(store.get());
        EXPECT_TRUE(s.saveSnapshot());
        struct Key {
            const char* key;
            int value;
        } keys[] = {{"PreviousSave", 10}, {"TempID", 2},          {"TempPlayerLevel", 4},   {"TempPlayerATK", 11},
                    {"TempPlayerDEF", 12}, {"TempPlayerMATK", 13}, {"TempPlayerMDEF", 14},   {"TempPlayerEXP", 15},
                    {"TempPlayerMaxEXP", 160}, {"TempPlayerMaxHP", 170}, {"TempPlayerMaxMP", 180}, {"TempPlayerSTP", 19}};
        // The fallback of -1 matches no expected value, so a key that was never written fails the
        // check.
        for (const Key& k : keys) EXPECT_EQ(store->getInt(k.key, -1), k.value) << k.key;
        EXPECT_EQ(store->getString("TempName"), "Dad");
        // The world outlives the store and was given a bare pointer to it, so the pointer is
        // withdrawn before the store goes out of scope.
        world.services().provide<Store>(nullptr);
    }
    std::filesystem::remove_all(dir);
}

TEST(KitRegistry, TheKitTypesAreReadableFromSceneFiles) {
    struct Case {
        const char* type;
        const char* field;
        Json value;
    } cases[] = {
        {"AIsetC", "followState", "Pausing"},   {"AIsetC", "followState", "Patrol"}, {"AIsetC", "detectRange", 6.0},
        {"AIfriendC", "allowFollowing", false}, {"CharacterMotorC", "canControl", false},
        {"StatusC", "spawnPointName", "Gate"},  {"StatusC", "freeze", true},         {"BulletStatusC", "AttackType", "Magic"},
    };
    // Reads a JSON value into a fresh component and writes it back out. Equality shows that the
    // field's two directions agree, enum fields included, which travel as their names.
    for (const Case& c : cases) {
        const TypeInfo* t = TypeRegistry::find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        const FieldInfo* f = t->findField(c.field);
        ASSERT_NE(f, nullptr) << c.type << "." << c.field;
        auto component = t->create();
        FieldContext ctx;
        ASSERT_TRUE(f->read(component.get(), c.value, ctx)) << c.type << "." << c.field;
        EXPECT_EQ(f->write(component.get()), c.value) << c.type << "." << c.field;
    }
    FieldContext ctx;
    auto ai = TypeRegistry::find("AIsetC")->create();
    // An enum name that is not known makes read return false, which a caller can tell from a
    // successful read.
    EXPECT_FALSE(TypeRegistry::find("AIsetC")->findField("followState")->read(ai.get(), "Dancing", ctx));
}

} // namespace
